#pragma once

// Names the program to the desktop: its window icon and the desktop entry its windows belong
// to, which taskbars and Wayland compositors match them by.
void setDesktopIdentity();
