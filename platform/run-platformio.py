#!/usr/bin/env python3
"""Build and upload script of KivoraStudio for the Vantor, host edition.

The studio starts it as
    python3 run-platformio.py -i ADDRESS -p PORT -c CHIP -f SKETCH -b BOARD -t build|upload

-t build   compiles SKETCH with the machine's C++ compiler against the core library's
           host headers (include/) and links it with the simulated aircraft core
           (the sources in sim/, see SIM_SOURCES) into SKETCH without ".ino",
           plus ".elf".
-t upload  builds SKETCH the same way and sends the executable to the ground
           station at ADDRESS:PORT (see README-platform.md).

Only the Python standard library is used. The output marks the studio reads are
printed on standard output, the compiler's error lines unchanged among them.
Every text that comes from elsewhere (the ground station, the aircraft, the
source lines the compiler quotes, paths) is printed so that it can never hold a
mark: the studio takes a mark for the script's own word.

Time limits, in seconds, can be changed through the environment:
KIVORA_COMPILE_SECONDS for each compiler run (default 300) and
KIVORA_UPLOAD_SECONDS for the whole conversation with the ground station
(default 300).
"""

import argparse
import base64
import hashlib
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE_DIR = os.path.join(HERE, "include")
SIM_DIR = os.path.join(HERE, "sim")
# The simulated core, one object per source; the sketch links with all of them.
SIM_SOURCES = ["vantor_sim.cpp", "arduino_string.cpp"]
APP_FOLDER_NAME = "KivoraStudioForVantor"
CXX_FLAGS = ["-std=gnu++17", "-O0", "-fdiagnostics-color=never"]
PROTOCOL_VERSION = "1"
SOCKET_TIMEOUT = 10.0
# The studio ignores the chunk that holds the closing mark, so the mark must come alone.
CLOSING_PAUSE = 0.3

EXIT_OK = 0
EXIT_BUILD_FAILED = 1
EXIT_NO_SKETCH = 2
EXIT_STATION_UNREACHABLE = 3
EXIT_STATION_CONFUSED = 4
EXIT_AIRCRAFT_LOST = 5
EXIT_NO_AIRCRAFT = 6
EXIT_FLASH_FAILED = 7
EXIT_TIME_LIMIT = 8

# Printed, on a line of its own, when a limit below stopped the run.
TIME_LIMIT_MARK = "time_limit_exceeded"


def seconds_from_environment(name, default):
    try:
        value = float(os.environ.get(name, default))
    except ValueError:
        return default
    return value if value > 0 else default


COMPILE_SECONDS = seconds_from_environment("KIVORA_COMPILE_SECONDS", 300.0)
UPLOAD_SECONDS = seconds_from_environment("KIVORA_UPLOAD_SECONDS", 300.0)

# Every text the studio reads as a status, whoever prints it. A text from
# elsewhere that holds one of them is printed with the mark's first character
# escaped; the escapes are digits after a backslash, and no mark holds a
# backslash or begins with a digit, so no escape can complete a mark either.
STUDIO_MARKS = [mark.encode("utf-8") for mark in (
    "upload_script_finished", "start_upload_firmware", ".*#", "Checking size", "error:",
    "exit status", "error code:", "avrdude: can't open input file", "can't open device",
    "programmer is not responding", "espcomm_upload_mem failed", "brenquist error:-1",
    "brenquist error:-2", "Произошла ошибка при загрузке вашей программы в плату",
    "An error occurred when uploading your program to the board", TIME_LIMIT_MARK)]


def say(text=""):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def emit(data):
    sys.stdout.flush()
    sys.stdout.buffer.write(data)
    sys.stdout.buffer.flush()


def octal_escape(byte):
    return b"\\%03o" % byte


def defanged(data):
    """data (bytes) with the first character of every mark in it and every
    control character but the tab escaped; everything else stays readable."""
    escape = set()
    for mark in STUDIO_MARKS:
        at = data.find(mark)
        while at >= 0:
            escape.add(at)
            at = data.find(mark, at + 1)
    out = bytearray()
    continuing = False  # inside a character whose first byte was escaped
    for index, byte in enumerate(data):
        if continuing and 0x80 <= byte < 0xC0:
            out += octal_escape(byte)
            continue
        continuing = False
        if index in escape or (byte < 0x20 and byte != 0x09) or byte == 0x7F:
            out += octal_escape(byte)
            continuing = byte >= 0xC0
        else:
            out.append(byte)
    return bytes(out)


def shown(text):
    """A text from elsewhere for one of the script's own lines."""
    return defanged(text.encode("utf-8", "surrogateescape")).decode("utf-8", "replace")


def quoted(text):
    """A text from elsewhere in double quotes, with quotes and backslashes escaped."""
    data = text.encode("utf-8", "replace")
    data = b"".join(octal_escape(b) if b in b'"\\' else bytes([b]) for b in data)
    return '"' + defanged(data).decode("utf-8", "replace") + '"'


# The compiler quotes the sketch's own lines below its messages ("  12 | ...")
# and marks the column under them ("     | ^~~"); those lines may hold any text
# the user typed.
SOURCE_QUOTE = re.compile(rb"^\s*\d*\s*\|")


def compiler_report(output):
    """The compiler's output as the studio gets it: its message lines byte for
    byte, as the error list needs them, and the lines quoting the sketch
    defanged."""
    lines = output.split(b"\n")
    return b"\n".join(defanged(line) if SOURCE_QUOTE.match(line) else line for line in lines)


class BuildFailed(Exception):
    pass


class TimeLimitExceeded(Exception):
    pass


# The compiler run now going on, so that a stop request can end it with all
# its children; the studio's Cancel stops the script with SIGTERM.
running_tool = None


def stop_running_tool():
    tool = running_tool
    if tool is None:
        return
    # The whole group: a compiler driver that has ended may have left its
    # own children running.
    try:
        os.killpg(tool.pid, signal.SIGKILL)
    except OSError:
        pass
    tool.wait()


def stop_on_request(signum, _frame):
    stop_running_tool()
    sys.stdout.flush()
    os._exit(128 + signum)


def run_tool(command, seconds=None, env=None):
    """Runs a compiler or another tool with no input, in a process group of
    its own, and ends it and everything it started when it runs over the
    limit. Returns (exit code, output with both channels)."""
    global running_tool
    limit = COMPILE_SECONDS if seconds is None else seconds
    tool = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, env=env, start_new_session=True)
    running_tool = tool
    try:
        output, _ = tool.communicate(timeout=limit)
    except subprocess.TimeoutExpired:
        stop_running_tool()
        raise TimeLimitExceeded("%s did not finish within %g s and was stopped"
                                % (os.path.basename(command[0]), limit))
    finally:
        running_tool = None
    return tool.returncode, output


# ---------------------------------------------------------------- building


def find_compiler():
    for name in ("g++", "c++"):
        path = shutil.which(name)
        if path:
            return path
    return None


def compiler_version(cxx):
    try:
        code, output = run_tool([cxx, "-dumpfullversion", "-dumpversion"], seconds=30)
        return output.decode("utf-8", "replace").strip() if code == 0 else "unknown"
    except (OSError, TimeLimitExceeded):
        return "unknown"


def core_fingerprint(cxx):
    digest = hashlib.sha256()
    digest.update(cxx.encode())
    digest.update(compiler_version(cxx).encode())
    digest.update(" ".join(CXX_FLAGS).encode())
    for folder, names in ((INCLUDE_DIR, sorted(os.listdir(INCLUDE_DIR))), (SIM_DIR, SIM_SOURCES)):
        for name in names:
            with open(os.path.join(folder, name), "rb") as source:
                digest.update(name.encode())
                digest.update(source.read())
    return digest.hexdigest()[:20]


def compiler_environment():
    """GCC's own English messages, whatever the user's language: the studio reads "error:"."""
    return dict(os.environ, LC_ALL="C")


def writable_folder(path):
    try:
        os.makedirs(path, exist_ok=True)
    except OSError:
        return False
    return os.access(path, os.W_OK)


def core_object_name(source, fingerprint):
    return "%s-%s.o" % (os.path.splitext(source)[0], fingerprint)


def is_core_object(name):
    """Whether NAME is an object of some version of the simulated core."""
    stem, _, rest = name.rpartition("-")
    return stem + ".cpp" in SIM_SOURCES and rest.endswith(".o")


def compile_core_source(cxx, source, folder, name):
    handle, partial = tempfile.mkstemp(suffix=".o", dir=folder)
    os.close(handle)
    try:
        code, output = run_tool([cxx] + CXX_FLAGS + ["-I", INCLUDE_DIR, "-c",
                                                     os.path.join(SIM_DIR, source), "-o", partial],
                                env=compiler_environment())
    except TimeLimitExceeded:
        os.unlink(partial)
        raise
    if code != 0:
        os.unlink(partial)
        raise BuildFailed(compiler_report(output) +
                          b"run-platformio: error: the simulated core does not compile\n")
    # Concurrent builds may race here; the rename keeps the object whole either way.
    os.replace(partial, os.path.join(folder, name))


def core_objects(cxx, build_dir):
    """The simulated core's objects, compiled once per source version and
    compiler, then reused. All of them come from one folder, so a sketch never
    links parts of two core versions."""
    fingerprint = core_fingerprint(cxx)
    names = [core_object_name(source, fingerprint) for source in SIM_SOURCES]
    folders = [os.path.join(SIM_DIR, "cache"), os.path.join(build_dir, ".vantor-platform")]
    for folder in folders:
        cached = [os.path.join(folder, name) for name in names]
        if all(os.path.isfile(path) for path in cached):
            return cached
    folder = next((f for f in folders if writable_folder(f)), None)
    if folder is None:
        raise BuildFailed("run-platformio: error: no writable folder for the simulated core\n")
    for source, name in zip(SIM_SOURCES, names):
        if not os.path.isfile(os.path.join(folder, name)):
            compile_core_source(cxx, source, folder, name)
    for stale in os.listdir(folder):  # objects of earlier core versions
        if is_core_object(stale) and stale not in names:
            try:
                os.unlink(os.path.join(folder, stale))
            except OSError:
                pass
    return [os.path.join(folder, name) for name in names]


# ---------------------------------------------------------------- sketch to C++

CONTROL_WORDS = {"if", "while", "for", "switch", "catch", "return", "sizeof"}


def blank_comments_and_strings(text):
    """The text with comments and the insides of string and character literals
    replaced by spaces; line breaks and every other position are kept."""
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out[i] = " "
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            for k in range(i, end):
                if text[k] != "\n":
                    out[k] = " "
            i = end
        elif c in "\"'":
            k = i + 1
            while k < n and text[k] != c and text[k] != "\n":
                if text[k] == "\\" and k + 1 < n and text[k + 1] != "\n":
                    out[k] = " "
                    k += 1
                out[k] = " "
                k += 1
            i = k + 1
        else:
            i += 1
    return "".join(out)


def function_definitions(code):
    """(start, header) of every function defined at file scope in code, whose
    comments and strings are blanked: start is where its declaration begins,
    header its declaration with the white space folded."""
    found = []
    depth = 0
    statement_start = 0
    for i, c in enumerate(code):
        if c == "{":
            if depth == 0:
                statement = code[statement_start:i]
                header = statement.strip()
                # A return type and a name before the parameters, no "=": a
                # function, not an initialiser or a control statement.
                words = header.split("(")[0].split()
                if (header.endswith(")") and "=" not in header.split("(")[0] and len(words) >= 2
                        and words[-1].isidentifier() and words[-1] not in CONTROL_WORDS):
                    start = statement_start + len(statement) - len(statement.lstrip())
                    found.append((start, " ".join(header.split())))
            depth += 1
        elif c == "}":
            depth = max(0, depth - 1)
            if depth == 0:
                statement_start = i + 1
        elif c == ";" and depth == 0:
            statement_start = i + 1
        elif c == "\n" and depth == 0 and code[statement_start:i].lstrip().startswith("#"):
            statement_start = i + 1  # a preprocessor line ends where its line ends
    return found


def sketch_to_cpp(text, path):
    """The sketch as the compiler gets it: a prototype of every function it
    defines before the first of them, so that functions may be called before
    they are defined, and #line directives so that messages name the sketch's
    own lines."""
    definitions = function_definitions(blank_comments_and_strings(text))
    # The directive is one line: a line break in the path (a folder may be
    # named so) is escaped like the quote and the backslash.
    quoted = '"' + (path.replace("\\", "\\\\").replace('"', '\\"')
                    .replace("\n", "\\n").replace("\r", "\\r")) + '"'
    if not definitions:
        return "#line 1 %s\n%s" % (quoted, text)
    first = definitions[0][0]
    line_start = text.rfind("\n", 0, first) + 1
    line_number = text.count("\n", 0, line_start) + 1
    prototypes = "".join(header + ";\n" for _, header in definitions)
    return ("#line 1 %s\n%s%s#line %d %s\n%s"
            % (quoted, text[:line_start], prototypes, line_number, quoted, text[line_start:]))


def executable_path(sketch):
    base = sketch[:-4] if sketch.endswith(".ino") else sketch
    return base + ".elf"


def print_size(executable):
    say("Checking size " + shown(executable))
    sizes = None
    tool = shutil.which("size")
    if tool:
        try:
            code, output = run_tool([tool, executable], seconds=30)
        except TimeLimitExceeded:
            code, output = 1, b""
        rows = output.decode("utf-8", "replace").split("\n")
        if code == 0 and len(rows) > 1:
            fields = rows[1].split()
            if len(fields) >= 3 and all(f.isdigit() for f in fields[:3]):
                sizes = [int(f) for f in fields[:3]]
    if sizes:
        say("Program: %d bytes (code), Data: %d bytes (initialised %d + zeroed %d)"
            % (sizes[0], sizes[1] + sizes[2], sizes[1], sizes[2]))
    say("Executable: %d bytes" % os.path.getsize(executable))


def build(sketch, board):
    """Compiles and links the sketch; returns the executable or raises BuildFailed."""
    say("Processing vantor (board: %s; platform: host simulator)" % board)
    cxx = find_compiler()
    if cxx is None:
        raise BuildFailed("run-platformio: error: no C++ compiler (g++) found\n")
    build_dir = os.path.dirname(os.path.abspath(sketch))
    core = core_objects(cxx, build_dir)
    executable = executable_path(sketch)
    say("Compiling " + shown(sketch))
    # A file of this run's own: a build and an upload of the same sketch may run
    # at once, and the result is moved into place only when it is whole.
    handle, partial = tempfile.mkstemp(prefix=os.path.basename(executable) + ".",
                                       suffix=".partial", dir=build_dir)
    os.close(handle)
    # The sketch is turned into C++ the way the Arduino toolchain does it.
    with open(sketch, "r", encoding="utf-8", errors="surrogateescape") as source:
        converted = sketch_to_cpp(source.read(), sketch)
    handle, cpp = tempfile.mkstemp(prefix=os.path.basename(sketch) + ".", suffix=".cpp",
                                   dir=build_dir)
    with os.fdopen(handle, "w", encoding="utf-8", errors="surrogateescape") as out:
        out.write(converted)
    command = [cxx] + CXX_FLAGS + ["-I", INCLUDE_DIR, "-x", "c++", cpp, "-x", "none"] + core + ["-o", partial]
    try:
        code, output = run_tool(command, env=compiler_environment())
    except TimeLimitExceeded:
        if os.path.exists(partial):
            os.unlink(partial)
        raise
    finally:
        os.unlink(cpp)
    if code != 0:
        if os.path.exists(partial):
            os.unlink(partial)
        raise BuildFailed(compiler_report(output))
    # Warnings of a successful build: nothing reads them but the user.
    emit(b"\n".join(defanged(line) for line in output.split(b"\n")))
    os.replace(partial, executable)
    say("Linking " + shown(executable))
    return executable


def run_build(args):
    if not args.file:
        say("run-platformio: error: no sketch file given (-f)")
        say("exit status 1")
        return EXIT_BUILD_FAILED
    try:
        executable = build(args.file, args.board)
    except BuildFailed as failure:
        report = failure.args[0]
        emit(report if isinstance(report, bytes) else report.encode("utf-8"))
        say("exit status 1")
        return EXIT_BUILD_FAILED
    except TimeLimitExceeded as limit:
        say("run-platformio: error: %s" % limit)
        say(TIME_LIMIT_MARK)
        say("exit status 1")
        return EXIT_BUILD_FAILED
    print_size(executable)
    say("========== [SUCCESS] ==========")
    return EXIT_OK


# ---------------------------------------------------------------- uploading


class StationFailure(Exception):
    def __init__(self, mark, detail, exit_code, reason_mark=None):
        super().__init__(detail)
        self.mark = mark
        self.detail = detail
        self.exit_code = exit_code
        self.reason_mark = reason_mark


def unreachable(detail):
    return StationFailure("brenquist error:-1", detail, EXIT_STATION_UNREACHABLE)


def confused(detail):
    return StationFailure("brenquist error:-2", detail, EXIT_STATION_CONFUSED)


def too_slow():
    return StationFailure("error code: 8", "The upload did not finish within %g s and was stopped"
                          % UPLOAD_SECONDS, EXIT_TIME_LIMIT, TIME_LIMIT_MARK)


class StationLink:
    """One conversation with the ground station, a text line per message. The
    whole conversation has a time limit: a station that answers every line just
    in time must not keep an upload going for ever."""

    def __init__(self, address, port):
        self.deadline = time.monotonic() + UPLOAD_SECONDS
        try:
            self.sock = socket.create_connection((address, port), timeout=self.time_left())
        except OSError as problem:
            raise unreachable("Cannot reach the ground station at %s:%d (%s)"
                              % (address, port, problem.strerror or problem))
        self.reader = self.sock.makefile("rb")

    def close(self):
        try:
            self.reader.close()
            self.sock.close()
        except OSError:
            pass

    def time_left(self):
        left = self.deadline - time.monotonic()
        if left <= 0:
            raise too_slow()
        return min(SOCKET_TIMEOUT, left)

    def send(self, line):
        self.sock.settimeout(self.time_left())
        try:
            self.sock.sendall(line.encode("ascii") + b"\n")
        except OSError as problem:
            raise confused("The ground station closed the connection (%s)" % (problem.strerror or problem))

    def receive(self):
        self.sock.settimeout(self.time_left())
        try:
            line = self.reader.readline(4096)
        except socket.timeout:
            if self.deadline <= time.monotonic():
                raise too_slow()
            raise confused("No answer from the ground station (timed out)")
        except OSError as problem:
            raise confused("No answer from the ground station (%s)" % (problem.strerror or problem))
        if not line.endswith(b"\n"):
            raise confused("The ground station closed the connection")
        words = line.decode("ascii", "replace").split()
        if not words:
            raise confused("Empty answer from the ground station")
        if words[0] == "LOST":
            raise StationFailure("error code: 5", "The aircraft left the ground station: "
                                 + quoted(" ".join(words[1:])), EXIT_AIRCRAFT_LOST)
        if words[0] == "NO_AIRCRAFT":
            raise StationFailure("error code: 6", "The ground station sees no aircraft", EXIT_NO_AIRCRAFT)
        return words

    def expect(self, word):
        words = self.receive()
        if words[0] == "FAIL":
            raise StationFailure("error code: 7", "The ground station refused: "
                                 + quoted(" ".join(words[1:])), EXIT_FLASH_FAILED)
        if words[0] != word:
            raise confused("Unexpected answer from the ground station: " + quoted(" ".join(words)))
        return words[1:]


def send_firmware(link, firmware, board):
    link.send("HELLO KIVORA " + PROTOCOL_VERSION)
    station = link.expect("OK")
    say("Ground station: " + quoted(" ".join(station)))
    link.send("AIRCRAFT")
    aircraft = " ".join(link.expect("AIRCRAFT"))
    say("Aircraft: " + quoted(aircraft))
    link.send("FIRMWARE %d %s %s" % (len(firmware), hashlib.sha256(firmware).hexdigest(), board))
    link.expect("READY")
    say("start_upload_firmware")
    chunk = -(-len(firmware) // 100)
    percent = 0
    sent = 0
    try:
        while sent < len(firmware):
            piece = firmware[sent:sent + chunk]
            link.send("DATA " + base64.b64encode(piece).decode("ascii"))
            acknowledged = int(link.expect("ACK")[0])
            sent += len(piece)
            if acknowledged != sent:
                raise confused("The ground station lost count of the firmware bytes")
            reached = sent * 100 // len(firmware)
            if reached > percent:
                sys.stdout.write(".*#" * (reached - percent))
                sys.stdout.flush()
                percent = reached
    finally:
        say()
    link.send("DONE")
    flashed = link.expect("FLASHED")
    link.send("BYE")
    say("Firmware of %s bytes flashed into %s"
        % (quoted(flashed[0]) if flashed else len(firmware), quoted(aircraft)))


def run_upload(args):
    # The studio names the sketch it has just written; the script never works
    # out another one for itself.
    if not args.file:
        say("avrdude: can't open input file: no sketch file given (-f)")
        return EXIT_NO_SKETCH
    sketch = args.file
    if not os.path.isfile(sketch):
        say("avrdude: can't open input file %s: No such file or directory" % shown(sketch))
        return EXIT_NO_SKETCH
    try:
        executable = build(sketch, args.board)
    except BuildFailed as failure:
        report = failure.args[0]
        emit(report if isinstance(report, bytes) else report.encode("utf-8"))
        say("error code: 1")
        return EXIT_BUILD_FAILED
    except TimeLimitExceeded as limit:
        say("Upload failed: %s" % limit)
        say(TIME_LIMIT_MARK)
        say("error code: 8")
        return EXIT_TIME_LIMIT
    print_size(executable)
    with open(executable, "rb") as firmware_file:
        firmware = firmware_file.read()
    say("Connecting to the ground station at %s:%d" % (args.ip, args.port))
    link = None
    try:
        link = StationLink(args.ip, args.port)
        send_firmware(link, firmware, args.board)
    except StationFailure as failure:
        say(failure.detail)
        if failure.reason_mark:
            say(failure.reason_mark)
        say(failure.mark)
        return failure.exit_code
    finally:
        if link:
            link.close()
    return EXIT_OK


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Builds and uploads Vantor flight sketches.")
    parser.add_argument("-i", dest="ip", default="127.0.0.1", help="ground station address")
    parser.add_argument("-p", dest="port", type=int, default=3333, help="ground station port")
    parser.add_argument("-c", dest="chip", default="8266", help="radio chip of the aircraft (unused)")
    parser.add_argument("-f", dest="file", help="sketch file")
    parser.add_argument("-b", dest="board", default="UNDEF", help="board define")
    parser.add_argument("-t", dest="target", required=True, choices=["build", "upload"])
    return parser.parse_args(argv)


def main(argv):
    args = parse_arguments(argv)
    signal.signal(signal.SIGTERM, stop_on_request)
    signal.signal(signal.SIGINT, stop_on_request)
    if args.target == "build":
        try:
            return run_build(args)
        except Exception as problem:  # a report beats a silent traceback for the studio
            say("run-platformio: error: %s" % shown(str(problem)))
            say("exit status 1")
            return EXIT_BUILD_FAILED
    try:
        code = run_upload(args)
    except Exception as problem:
        say("Upload failed: %s" % shown(str(problem)))
        say("error code: 9")
        code = EXIT_FLASH_FAILED
    sys.stdout.flush()
    time.sleep(CLOSING_PAUSE)
    say("upload_script_finished")
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
