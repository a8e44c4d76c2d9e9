#pragma once

#include <QByteArray>
#include <QByteArrayList>

// Which of Qt's platforms the program runs on. It needs X11: the flash window is an unmanaged
// X window, which no Wayland compositor offers, so on a Wayland session it runs on XWayland.
enum class PlatformChoice {
    AsChosen,     // as the command line (the tests choose offscreen) or QT_QPA_PLATFORM says
    X11,          // Qt's xcb platform, also where Qt would pick its Wayland one
    X11NotWanted, // xcb, though QT_QPA_PLATFORM names another platform
    NoX11,        // no X display: Qt would abort; the program says so and ends
};

// The platform named on the command line (-platform NAME, Qt also takes --platform); empty
// when none.
QByteArray commandLinePlatform(const QByteArrayList &arguments);

// Whether this choice on the command line, or none, runs on an X display.
bool needsX11(const QByteArray &commandLine);

// QT_QPA_PLATFORM is a preference for every Qt program, which the flash cannot honour off
// X11: only the command line chooses another platform than xcb.
PlatformChoice choosePlatform(const QByteArray &commandLine, const QByteArray &environment,
                              bool displayReachable);

// The one line on stderr for X11NotWanted, with the environment's values made printable.
QByteArray notWantedNotice(const QByteArray &environment, const QByteArray &display);
