#pragma once

#include <QString>

// Writes the sketch file into the build folder and, with its project side,
// the project files. One instance lives as long as the workspace.
class CodeSaver
{
public:
    // The folder is used as a plain prefix of the sketch path, so it ends with "/".
    CodeSaver(QString sketchFolder, QString sketchName)
        : sketchFolder(sketchFolder), sketchName(sketchName)
    {}

    // Writes folder + name + ".ino" with the UTF-8 text of the sketch. An empty
    // folder or name keeps the stored one; a non-empty one replaces it.
    // Returns false, after telling the user, when the file cannot be written.
    bool saveInoCode(const QString &code, QString folder, QString name);

    QString getSketchFolder() const { return sketchFolder; }
    QString getSketchName() const { return sketchName; }

private:
    QString sketchFolder;
    QString sketchName;
};
