#pragma once

#include <QByteArray>
#include <QVarLengthArray>

class QString;
class QLatin1String;

// Writes indented JSON straight into one buffer, byte for byte as
// QJsonDocument::toJson(QJsonDocument::Indented) lays it out, without building
// a document first. Members are written in the order given: callers give them
// in the sorted order a QJsonObject would keep.
class JsonWriter
{
public:
    explicit JsonWriter(QByteArray &out);
    // Continues a document inside `depth` open containers, the innermost
    // holding nothing yet when firstInContainer, something already when not:
    // a part written this way has the bytes it has in the whole document.
    JsonWriter(QByteArray &out, int depth, bool firstInContainer);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // A member name of plain ASCII that needs no escaping; its value follows.
    void key(QLatin1String name);
    void value(int number);
    // A finite number as Qt writes a double: a whole one in digits, any
    // other in its shortest form that reads back the same.
    void value(double number);
    void value(const QString &text);
    // A string of plain ASCII that needs no escaping.
    void value(QLatin1String plainText);

    // Appends text as a JSON string body: UTF-8, with the escapes Qt uses.
    static void appendEscaped(QByteArray &out, const QString &text);

    // Bytes written so far: where the next one goes.
    int size() const { return out.size(); }
    // Where the bracket of the array or object just begun stands: a newline
    // follows it.
    int openedAt() const { return out.size() - 2; }

private:
    void beforeValue();
    void openContainer(char bracket);
    void closeContainer(char bracket);
    void appendIndent(int depth);

    QByteArray &out;
    // One entry per open container: whether it holds nothing yet.
    QVarLengthArray<bool, 64> emptyContainers;
    bool afterKey = false;
};
