#include "preferencesmanager.h"

#include "app/usermessages.h"
#include "storage/safefile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <cmath>
#include <limits>

QString PreferencesManager::studioVersion = QStringLiteral("2.1.4");
QString PreferencesManager::commitHash = QStringLiteral("_");
QString PreferencesManager::appFolderName = QStringLiteral("KivoraStudioForVantor");
QString PreferencesManager::fileExtension = QStringLiteral("kvsp");
QString PreferencesManager::defaultPrefsFileName = QStringLiteral("prefs");
QColor PreferencesManager::backgroundColor = QColor(57, 57, 57, 255);
QString PreferencesManager::lastSelectedCOM;
QString PreferencesManager::lastSelectedBoard;
QString PreferencesManager::lastSelectedProgrammer;
QString PreferencesManager::lastProjectPath;
QString PreferencesManager::buildFolderPath;
QSize PreferencesManager::windowSize = QSize(0, 0);
QPoint PreferencesManager::windowPosition = QPoint(0, 0);
float PreferencesManager::uiScaleFactor = 1.0f;
int PreferencesManager::canvasZoomPercent = 100;
int PreferencesManager::autosaveIntervalMs = PreferencesManager::defaultAutosaveIntervalMs;
double PreferencesManager::flightCeilingMetres = PreferencesManager::defaultFlightCeilingMetres;
double PreferencesManager::flightFenceMetres = PreferencesManager::defaultFlightFenceMetres;
bool PreferencesManager::isLoaded = false;
PreferencesManager::WriteHook PreferencesManager::writeHook;

namespace {

const int minWindowWidth = 300;
const int minWindowHeight = 200;
// Scale factors below this are taken as unset: smaller ones round the
// palette and the panels down to nothing.
const double minScaleFactor = 0.1;
// A larger scale would push every workspace size past what a pixmap can hold.
const double maxScaleFactor = 5.0;

// A number member rounded to a whole number (an edited file may hold 800.5);
// anything else, or a number beyond any screen, reads as 0.
int roundedMember(const QJsonObject &json, const char *key)
{
    const double value = json.value(QLatin1String(key)).toDouble();
    if (!std::isfinite(value) || std::fabs(value) > 1e7)
        return 0;
    return int(std::lround(value));
}

// Lower bound first, then upper bound: on a screen smaller than the minimum
// window the result may fall below the lower bound.
int clampToScreen(int value, int lowest, int highest)
{
    return qMin(qMax(value, lowest), highest);
}

QSize availableScreenSize()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        // Without a screen there is nothing to keep the window inside.
        const int unbounded = std::numeric_limits<int>::max();
        return QSize(unbounded, unbounded);
    }
    return screen->availableGeometry().size();
}

QString stringMember(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key)).toString();
}

bool hasString(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key)).isString();
}

// A length in metres above zero and within reason; anything else (missing, a
// string, zero, negative, absurdly large) gives the default.
double metresMember(const QJsonObject &json, const char *key, double fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    const double metres = value.toDouble();
    if (!value.isDouble() || !(metres > 0.0) || metres > PreferencesManager::maxFlightLimitMetres)
        return fallback;
    return metres;
}

} // namespace

QString PreferencesManager::appFolderPath()
{
    return QDir::homePath() + QLatin1Char('/') + appFolderName + QLatin1Char('/');
}

QString PreferencesManager::prefsFilePath()
{
    return appFolderPath() + defaultPrefsFileName + QStringLiteral(".json");
}

void PreferencesManager::loadAllPreferences()
{
    const QString filePath = prefsFilePath();
    const QString appFolderNative = QDir::toNativeSeparators(appFolderPath());
    buildFolderPath = appFolderNative;

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Can't open preferences file: " + filePath;
        isLoaded = false;
        return;
    }
    // A damaged file reads as an object without members.
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    readMembers(json, appFolderNative);
    isLoaded = true;
    file.close();
}

void PreferencesManager::readMembers(const QJsonObject &json, const QString &appFolderNative)
{
    const QSize screen = availableScreenSize();
    const int x = roundedMember(json, "window_position_x");
    const int y = roundedMember(json, "window_position_y");
    const int width = roundedMember(json, "window_width");
    const int height = roundedMember(json, "window_height");
    windowPosition.setX(clampToScreen(x, 0, screen.width() - minWindowWidth));
    windowPosition.setY(clampToScreen(y, 0, screen.height() - minWindowHeight));
    windowSize.setWidth(clampToScreen(width, minWindowWidth, screen.width()));
    windowSize.setHeight(clampToScreen(height, minWindowHeight, screen.height()));

    lastSelectedCOM = stringMember(json, "last_selected_serial_port");
    lastSelectedBoard = stringMember(json, "last_selected_board");
    if (hasString(json, "last_selected_programmer"))
        lastSelectedProgrammer = stringMember(json, "last_selected_programmer");
    lastProjectPath = stringMember(json, "last_project_path");

    const double scale = json.value(QLatin1String("ui_scale_factor")).toDouble();
    if (!(scale >= minScaleFactor))
        uiScaleFactor = 1.0f;
    else
        uiScaleFactor = float(qMin(scale, maxScaleFactor));

    if (hasString(json, "build_folder")) {
        const QString folder = QDir::toNativeSeparators(stringMember(json, "build_folder"));
        buildFolderPath = QDir::isRelativePath(folder) ? appFolderNative : folder;
    }
    // Bounded before rounding: a huge number does not fit an int.
    const QJsonValue zoom = json.value(QLatin1String("canvas_zoom_percent"));
    canvasZoomPercent = zoom.isDouble() ? qRound(qBound(double(minCanvasZoomPercent),
                                                        zoom.toDouble(),
                                                        double(maxCanvasZoomPercent)))
                                        : 100;
    const QJsonValue autosave = json.value(QLatin1String("autosave_interval_ms"));
    if (autosave.isDouble()) {
        // Shorter than a second would write the recovery file all the time.
        const double interval = qBound(double(minAutosaveIntervalMs),
                                       autosave.toDouble(),
                                       double(std::numeric_limits<int>::max()));
        autosaveIntervalMs = int(interval);
    }
    flightCeilingMetres = metresMember(json, "flight_ceiling_m", defaultFlightCeilingMetres);
    flightFenceMetres = metresMember(json, "flight_fence_m", defaultFlightFenceMetres);
    if (hasString(json, "background_color")) {
        // An unknown colour name would paint the workspace with an invalid colour.
        const QColor color(stringMember(json, "background_color"));
        if (color.isValid())
            backgroundColor = color;
    }
}

QJsonObject PreferencesManager::membersToJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("window_position_x"), windowPosition.x());
    json.insert(QStringLiteral("window_position_y"), windowPosition.y());
    json.insert(QStringLiteral("window_width"), windowSize.width());
    json.insert(QStringLiteral("window_height"), windowSize.height());
    json.insert(QStringLiteral("last_selected_serial_port"), lastSelectedCOM);
    json.insert(QStringLiteral("last_selected_board"), lastSelectedBoard);
    json.insert(QStringLiteral("last_selected_programmer"), lastSelectedProgrammer);
    json.insert(QStringLiteral("last_project_path"), lastProjectPath);
    json.insert(QStringLiteral("ui_scale_factor"), double(uiScaleFactor));
    json.insert(QStringLiteral("studio_version"), studioVersion);
    json.insert(QStringLiteral("commit_hash"), commitHash);
    json.insert(QStringLiteral("build_folder"), buildFolderPath);
    json.insert(QStringLiteral("background_color"), backgroundColor.name());
    json.insert(QStringLiteral("autosave_interval_ms"), autosaveIntervalMs);
    json.insert(QStringLiteral("canvas_zoom_percent"), canvasZoomPercent);
    json.insert(QStringLiteral("flight_ceiling_m"), flightCeilingMetres);
    json.insert(QStringLiteral("flight_fence_m"), flightFenceMetres);
    return json;
}

void PreferencesManager::saveAllPreferences()
{
    const QByteArray data = QJsonDocument(membersToJson()).toJson(QJsonDocument::Indented);

    // The new content goes to a temporary file that replaces the old one only
    // when completely written, so a failed save keeps the previous preferences.
    SafeWriteOptions options;
    options.writeHook = writeHook;
    QString errorText;
    if (writeFileSafelyWith(prefsFilePath(), data, options, &errorText) != SafeWriteFailure::None)
        reportSaveFailure(errorText);
}

void PreferencesManager::reportSaveFailure(const QString &errorText)
{
    const QString title =
        QCoreApplication::translate("PreferencesManager", "Preferences json file open error!");
    qDebug() << "Can't write preferences file: " + prefsFilePath() + " " + errorText;
    const QString outcome = QCoreApplication::translate(
        "PreferencesManager",
        "Настройки этого сеанса не сохранены, прежний файл настроек не изменён.");
    UserMessages::show(
        UserMessages::Message::Kind::Information, title, errorText + QLatin1Char('\n') + outcome);
}
