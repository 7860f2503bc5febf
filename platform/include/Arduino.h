// Host stand-in for the Arduino core as far as flight scripts use it: timing,
// random numbers, the String class and a console. Kept light on includes so that
// compiling a sketch stays quick; the bodies live in sim/vantor_sim.cpp.
#ifndef KIVORA_PLATFORM_ARDUINO_H
#define KIVORA_PLATFORM_ARDUINO_H

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#ifndef M_PI
#define M_PI 3.14159265358979323846
#endif

typedef bool boolean;
typedef uint8_t byte;

// Time runs on the simulator's virtual clock: waiting advances it at once.
void delay(unsigned long ms);
void delayMicroseconds(unsigned long us);
unsigned long millis();
unsigned long micros();

// Overloads next to the C library's random(void), as on the board.
long random(long howBig);
long random(long howSmall, long howBig);
void randomSeed(unsigned long seed);

template <typename T, typename L, typename H>
inline T constrain(T value, L low, H high)
{
    return value < low ? T(low) : (value > high ? T(high) : value);
}

class String
{
public:
    String();
    String(const char *text);
    String(const String &other);
    String(String &&other) noexcept;
    String(char c);
    String(int value);
    String(unsigned int value);
    String(long value);
    String(unsigned long value);
    String(long long value);
    String(unsigned long long value);
    String(float value, int decimals = 2);
    String(double value, int decimals = 2);
    ~String();

    String &operator=(const String &other);
    String &operator=(String &&other) noexcept;
    String &operator=(const char *text);

    unsigned int length() const { return len; }
    const char *c_str() const { return buffer ? buffer : ""; }

    bool concat(const String &other);
    bool concat(const char *text);
    bool concat(char c);
    String &operator+=(const String &other);
    String &operator+=(const char *text);
    String &operator+=(char c);

    char charAt(unsigned int index) const;
    char operator[](unsigned int index) const { return charAt(index); }
    void setCharAt(unsigned int index, char c);

    int compareTo(const String &other) const;
    bool equals(const String &other) const;
    bool equalsIgnoreCase(const String &other) const;
    bool startsWith(const String &prefix) const;
    bool endsWith(const String &suffix) const;

    int indexOf(char c, unsigned int from = 0) const;
    int indexOf(const String &text, unsigned int from = 0) const;
    String substring(unsigned int from) const;
    String substring(unsigned int from, unsigned int to) const;

    void toUpperCase();
    void toLowerCase();
    void trim();
    long toInt() const;
    float toFloat() const;
    double toDouble() const;

private:
    void assign(const char *text, unsigned int count);
    void append(const char *text, unsigned int count);

    char *buffer = nullptr;
    unsigned int len = 0;
};

String operator+(const String &left, const String &right);
String operator+(const String &left, const char *right);
String operator+(const char *left, const String &right);
bool operator==(const String &left, const String &right);
bool operator!=(const String &left, const String &right);
bool operator<(const String &left, const String &right);
bool operator<=(const String &left, const String &right);
bool operator>(const String &left, const String &right);
bool operator>=(const String &left, const String &right);

// The serial console prints into the simulator's log.
class HardwareSerial
{
public:
    void begin(unsigned long baud);
    void print(const String &text);
    void println(const String &text);
    void println();
};

extern HardwareSerial Serial;

#endif
