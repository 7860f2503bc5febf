#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QString>

#include <functional>

class QJsonObject;
class QSaveFile;
class QByteArray;

// The program's settings and identity values. Every value is a static member
// read and written directly by the parts that use it; the whole set is kept
// between runs in prefs.json inside the application folder of the home
// directory. The main window loads it once at start and saves it once at exit.
class PreferencesManager
{
public:
    PreferencesManager() {}

    static QString studioVersion;
    static QString commitHash;
    static QString appFolderName;
    static QString fileExtension;
    static QString defaultPrefsFileName;
    static QColor backgroundColor;
    static QString lastSelectedCOM;
    static QString lastSelectedBoard;
    static QString lastSelectedProgrammer;
    static QString lastProjectPath;
    static QString buildFolderPath;
    static QSize windowSize;
    static QPoint windowPosition;
    static float uiScaleFactor;
    // How often a modified canvas is copied to the recovery file, in ms.
    static int autosaveIntervalMs;
    // Canvas zoom in percent, 50 to 200; the project files never hold it.
    static int canvasZoomPercent;
    static constexpr int minCanvasZoomPercent = 50;
    static constexpr int maxCanvasZoomPercent = 200;
    static constexpr int defaultAutosaveIntervalMs = 30000;
    static constexpr int minAutosaveIntervalMs = 1000;
    // The flight preview's limits in metres: the ceiling above the start and
    // the side of the fence square around it.
    static double flightCeilingMetres;
    static double flightFenceMetres;
    static constexpr double defaultFlightCeilingMetres = 2.5;
    static constexpr double defaultFlightFenceMetres = 4.0;
    static constexpr double maxFlightLimitMetres = 1000.0;

    static void loadAllPreferences();
    static void saveAllPreferences();
    static bool prefsIsLoaded() { return isLoaded; }

    // Home path, "/", appFolderName, "/" (with the trailing separator).
    static QString appFolderPath();
    // appFolderPath() + defaultPrefsFileName + ".json".
    static QString prefsFilePath();

    // Writes the document into the opened file; returns false on failure. Null
    // means QIODevice::write. Tests inject a failing writer to check that a
    // failed save leaves the previous file untouched.
    using WriteHook = std::function<bool(QSaveFile &file, const QByteArray &data)>;
    static WriteHook writeHook;

private:
    static bool isLoaded;

    static void readMembers(const QJsonObject &json, const QString &appFolderNative);
    static QJsonObject membersToJson();
    static void reportSaveFailure(const QString &errorText);
};
