// Linked into every test program: it runs in a home folder of its own, so no
// test reads or deletes the user's files, whether CTest starts it or someone
// starts it by hand. KIVORA_TEST_HOME says that HOME was set up for tests
// already: CTest sets both, and a test that starts a program with a home of
// its choice passes the variable on. Otherwise a fresh temporary folder is
// made before main() and removed at exit.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace {

class TestHome
{
public:
    TestHome()
    {
        const char *given = std::getenv("KIVORA_TEST_HOME");
        if (given && *given)
            return;
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "kivora-test-home-XXXXXX").string();
        if (error || !mkdtemp(pattern.data())) {
            std::perror("kivora tests: no temporary home folder");
            std::abort();
        }
        created = pattern;
        setenv("HOME", created.c_str(), 1);
        setenv("KIVORA_TEST_HOME", created.c_str(), 1);
        // Qt would look for settings and data there instead of under HOME.
        for (const char *variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            unsetenv(variable);
    }

    ~TestHome()
    {
        if (created.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(created, ignored);
    }

    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

private:
    std::string created;
};

const TestHome testHome;

} // namespace
