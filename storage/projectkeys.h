#pragma once

#include <QLatin1String>

// Member names of the project file (and of the clipboard file, which has the
// same form), each spelled once: the reader and the writer both use these.
// They are plain ASCII needing no escapes, as JsonWriter::key expects.
namespace ProjectKeys {

template <int N>
constexpr QLatin1String name(const char (&text)[N])
{
    return QLatin1String(text, N - 1);
}

// The document.
constexpr QLatin1String commitHash = name("commit_hash");
constexpr QLatin1String functionHeaders = name("functionHeaders");
constexpr QLatin1String heads = name("heads");
// What the flight preview assumes the sensors read; written only when the
// user assumed something, so other projects stay as the first version wrote
// them, whose reader passes over it.
constexpr QLatin1String sensorAssumptions = name("sensor_assumptions");
constexpr QLatin1String studioVersion = name("studio_version");
// The My blocks entries, written only when the definitions would not give
// them back (see UserFunctions); files without it read as before.
constexpr QLatin1String userFunctions = name("userFunctions");
constexpr QLatin1String variables = name("variables");

// One variable.
constexpr QLatin1String variableColor = name("Color");
constexpr QLatin1String variableName = name("Name");
constexpr QLatin1String variableType = name("Type");

// One value assumed for a sensor.
constexpr QLatin1String assumedFromSeconds = name("FromSeconds");
constexpr QLatin1String assumedSensor = name("Sensor");
constexpr QLatin1String assumedValue = name("Value");

// One block; only a chain head holds the position.
constexpr QLatin1String args = name("Args");
constexpr QLatin1String codeCall = name("CodeCall");
// The block's id, so that what keeps ids finds the block again after an undo
// or a reopening; files without it read as before and get new ids.
constexpr QLatin1String blockId = name("Id");
constexpr QLatin1String lineEditText = name("LineEditText");
constexpr QLatin1String mainColor = name("MainColor");
constexpr QLatin1String objectType = name("ObjectType");
constexpr QLatin1String positionX = name("Position_x");
constexpr QLatin1String positionY = name("Position_y");
constexpr QLatin1String signature = name("SignatureString");

} // namespace ProjectKeys
