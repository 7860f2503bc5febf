#!/usr/bin/env python3
"""Simulated Vantor ground station for trying uploads without an aircraft.

Listens on 127.0.0.1 only and speaks the line protocol of README-platform.md with
run-platformio.py. Its first output line is "PORT <number>", the port it listens on
(useful with --port 0, which picks a free one). It stops by itself after
--idle-timeout seconds without a connection, and cleanly on SIGTERM or SIGINT.
"""

import argparse
import base64
import binascii
import hashlib
import os
import select
import signal
import socket
import sys
import time

MAX_FIRMWARE_BYTES = 64 * 1024 * 1024
MAX_LINE_BYTES = 2 * 1024 * 1024
CONNECTION_TIMEOUT = 10.0
SLOW_CHUNK_DELAY = 0.02
STATION_NAME = "VantorGroundStation-sim"
PROTOCOL_VERSION = "1"


class Log:
    def __init__(self, path):
        self.file = open(path, "a", encoding="utf-8") if path else None

    def write(self, text):
        if self.file:
            self.file.write("%s %s\n" % (time.strftime("%H:%M:%S"), text))
            self.file.flush()

    def close(self):
        if self.file:
            self.file.close()


class Transfer:
    """The firmware announced by FIRMWARE and the bytes received for it so far."""

    def __init__(self, size, digest, board):
        self.size = size
        self.digest = digest
        self.board = board
        self.data = bytearray()


class Session:
    def __init__(self, conn, options, log):
        self.conn = conn
        self.reader = conn.makefile("rb")
        self.options = options
        self.log = log
        self.transfer = None
        self.lost = False

    def reply(self, line):
        if self.options.answer_delay:
            time.sleep(self.options.answer_delay)
        self.log.write("> " + line)
        self.conn.sendall(line.encode("ascii") + b"\n")

    def run(self):
        while True:
            line = self.reader.readline(MAX_LINE_BYTES)
            if not line:
                self.log.write("client left")
                return
            if not line.endswith(b"\n"):
                self.reply("FAIL line too long")
                return
            words = line.decode("ascii", "replace").split()
            if not words:
                continue
            command, arguments = words[0], words[1:]
            self.log.write("< " + (command + " (%d bytes)" % len(line) if command == "DATA" else " ".join(words)))
            if not self.handle(command, arguments):
                return

    def handle(self, command, arguments):
        """Answers one command; false ends the conversation."""
        if command == "HELLO":
            self.reply("OK %s %s" % (STATION_NAME, PROTOCOL_VERSION))
        elif command == "AIRCRAFT":
            self.reply("NO_AIRCRAFT" if self.options.no_aircraft else "AIRCRAFT " + self.options.aircraft_name)
        elif command == "FIRMWARE":
            return self.start_transfer(arguments)
        elif command == "DATA":
            return self.receive_data(arguments)
        elif command == "DONE":
            return self.finish_transfer()
        elif command == "BYE":
            self.reply("BYE")
            return False
        else:
            self.reply("FAIL unknown command")
        return True

    def start_transfer(self, arguments):
        if self.options.no_aircraft:
            self.reply("NO_AIRCRAFT")
            return True
        if len(arguments) < 2 or not arguments[0].isdigit():
            self.reply("FAIL bad FIRMWARE line")
            return True
        size = int(arguments[0])
        if size <= 0 or size > MAX_FIRMWARE_BYTES:
            self.reply("FAIL firmware size out of range")
            return True
        self.transfer = Transfer(size, arguments[1].lower(), arguments[2] if len(arguments) > 2 else "UNDEF")
        self.log.write("firmware of %d bytes for %s" % (size, self.transfer.board))
        self.reply("READY")
        return True

    def receive_data(self, arguments):
        if self.transfer is None:
            self.reply("FAIL no firmware announced")
            return True
        try:
            piece = base64.b64decode(arguments[0] if arguments else "", validate=True)
        except (binascii.Error, ValueError):
            self.reply("FAIL bad DATA line")
            return True
        self.transfer.data += piece
        received = len(self.transfer.data)
        if received > self.transfer.size:
            self.reply("FAIL more data than announced")
            self.transfer = None
            return True
        limit = self.options.disconnect_at
        if limit is not None and received * 100 >= limit * self.transfer.size:
            self.log.write("aircraft lost at %d of %d bytes" % (received, self.transfer.size))
            self.reply("LOST aircraft disconnected")
            return False
        if self.options.slow:
            time.sleep(SLOW_CHUNK_DELAY)
        self.reply("ACK %d" % received)
        return True

    def finish_transfer(self):
        transfer = self.transfer
        self.transfer = None
        if transfer is None:
            self.reply("FAIL no firmware announced")
        elif len(transfer.data) != transfer.size:
            self.reply("FAIL incomplete firmware")
        elif hashlib.sha256(transfer.data).hexdigest() != transfer.digest:
            self.reply("FAIL checksum mismatch")
        else:
            if self.options.save:
                with open(self.options.save, "wb") as firmware_file:
                    firmware_file.write(transfer.data)
                os.chmod(self.options.save, 0o755)
            self.log.write("flashed %d bytes" % transfer.size)
            self.reply("FLASHED %d" % transfer.size)
        return True


def serve(options, log):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        server.bind(("127.0.0.1", options.port))
    except OSError as problem:
        sys.stderr.write("ground station: cannot listen on port %d: %s\n" % (options.port, problem.strerror))
        return 2
    server.listen(4)
    port = server.getsockname()[1]
    sys.stdout.write("PORT %d\n" % port)
    sys.stdout.flush()
    log.write("listening on 127.0.0.1:%d" % port)
    try:
        while True:
            ready, _, _ = select.select([server], [], [], options.idle_timeout)
            if not ready:
                log.write("idle for %g s, stopping" % options.idle_timeout)
                return 0
            conn, peer = server.accept()
            log.write("connection from %s:%d" % peer)
            conn.settimeout(CONNECTION_TIMEOUT)
            try:
                Session(conn, options, log).run()
            except OSError as problem:
                log.write("connection dropped: %s" % problem)
            finally:
                conn.close()
    finally:
        server.close()


def stop_on_signal(signum, _frame):
    raise SystemExit(0)


def parse_arguments(argv):
    parser = argparse.ArgumentParser(description="Simulated Vantor ground station (loopback only).")
    parser.add_argument("--port", type=int, default=3333, help="TCP port; 0 picks a free one")
    parser.add_argument("--no-aircraft", action="store_true", help="no aircraft is connected")
    parser.add_argument("--disconnect-at", type=float, metavar="PERCENT",
                        help="the aircraft drops out once this share of the firmware has arrived")
    parser.add_argument("--slow", action="store_true", help="answer each firmware chunk after a delay")
    parser.add_argument("--answer-delay", type=float, default=0.0, metavar="SECONDS",
                        help="wait this long before every answer, as a station on a bad link")
    parser.add_argument("--log", metavar="FILE", help="append what is received and answered to FILE")
    parser.add_argument("--save", metavar="FILE", help="write the flashed firmware to FILE")
    parser.add_argument("--aircraft-name", default="Vantor-01", help="name the aircraft reports")
    parser.add_argument("--idle-timeout", type=float, default=60.0, metavar="SECONDS",
                        help="stop after this long without a connection")
    options = parser.parse_args(argv)
    if not 0 <= options.port <= 65535:
        parser.error("--port must be 0 to 65535")
    if options.answer_delay < 0:
        parser.error("--answer-delay must not be negative")
    if options.idle_timeout <= 0:
        parser.error("--idle-timeout must be positive")
    return options


def main(argv):
    options = parse_arguments(argv)
    signal.signal(signal.SIGTERM, stop_on_signal)
    signal.signal(signal.SIGINT, stop_on_signal)
    log = Log(options.log)
    try:
        return serve(options, log)
    finally:
        log.write("stopped")
        log.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
