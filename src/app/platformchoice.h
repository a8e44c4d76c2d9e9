#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Which of Qt's platforms the program runs on. It needs X11: the flash window is an unmanaged
// X window, which no Wayland compositor offers, so on a Wayland session it runs on XWayland.
enum class PlatformChoice {
    AsChosen, // the user chose one explicitly (the tests choose offscreen)
    X11,      // Qt's xcb platform, also where Qt would pick its Wayland one
    NoX11,    // no X display: Qt would abort; the program says so and ends
};

// The platform named on the command line (-platform NAME, Qt also takes --platform) or else in
// QT_QPA_PLATFORM; empty when none.
QByteArray chosenPlatform(const QByteArrayList &arguments, const QByteArray &environment);

// Whether this explicit choice, or none, runs on an X display.
bool needsX11(const QByteArray &chosen);

PlatformChoice choosePlatform(const QByteArray &chosen, bool displayReachable);
