#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The settings file "dreb.ini": three comment lines, then SaveSettings, Message, Interval and
// Duration, one per line.

inline const QString SettingsFileName = QStringLiteral("dreb.ini");

struct Settings {
    bool SaveOnExit = true;
    QString Message;
    int Interval = 30;
    int Duration = 40;
};

// A number read from the file, with its text as written there, which is what the main
// window shows.
struct ReadNumber {
    int value = 0;
    QString text;
};

// What a file sets; a value the file does not give stays unset.
struct ReadSettings {
    bool valid = true;
    std::optional<bool> SaveOnExit;
    std::optional<QString> Message;
    std::optional<ReadNumber> Interval;
    std::optional<ReadNumber> Duration;
};

ReadSettings parseSettings(const QStringList &lines);
QStringList formatSettings(const Settings &settings);
