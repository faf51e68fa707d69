#pragma once
// Numbers of the dialogs' templates (Dialogs.rc), of their controls and of the icons
// they show, for the resource script and the C++ sources alike.

// Icons, compiled in from res/icons (src/CMakeLists.txt).
#define IDI_PROGRAM 128
#define IDI_PLAY_SOUND 133
#define IDI_BROWSE 134

// The About box.
#define IDD_ABOUT 100
#define IDC_TRADEMARK_NOTICE 999
#define IDC_LEGAL_WARNING 1000
#define IDC_WEBSITE_LINK 1062
#define IDC_CONTACT_LINK 1063
#define IDC_ABOUT_ICON 1201
#define IDC_ABOUT_NAME 1202
#define IDC_ABOUT_NOTICE 1203
#define IDC_CONTACT_HEADING 1204
#define IDC_WEBSITE_HEADING 1205

// The "Program options" dialog.
#define IDD_OPTIONS 130
#define IDC_SPEED_GROUP 1001
#define IDC_BET_GROUP 1003
#define IDC_BET_VALUE 1012
#define IDC_BET_MAX 1013
#define IDC_BET_VALUE_LIST 1016
#define IDC_PLAY_SOUND 1036
#define IDC_BROWSE 1037
#define IDC_SOUND_FILE 1040
#define IDC_PLAY_TIME 1041
#define IDC_ALWAYS_PLAY_AGAIN 1042
#define IDC_ALWAYS_ON_TOP 1043
#define IDC_ALWAYS_HINT 1044
#define IDC_SPEED 1045
#define IDC_PLAY_SOUND_ON_START 1047
#define IDC_DEFAULT 1161
#define IDC_MINIMIZE_TO_TRAY 1263
