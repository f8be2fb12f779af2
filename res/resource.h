// Resource ids shared by the resource script and the code.
#pragma once

// Dialog templates of the wizard pages, and the wizard picture.
#define IDD_WELCOME 131
#define IDB_WIZARD 132
#define IDD_LICENCE 133
#define IDD_INSTALLDIRECTORY 134
#define IDD_FINISH 135
#define IDD_INSTALLSTATUS 136

// Controls. 1010 is a different control on each page that has one.
#define IDC_BROWSE 1002
#define IDC_WELCOME_TEXT 1009
#define IDC_WELCOME_TITLE 1010
#define IDC_LICENCE_TEXT 1010
#define IDC_PROGRESS 1010
#define IDC_DISAGREE 1011
#define IDC_AGREE 1012
#define IDC_FOLDER 1013
#define IDC_FOLDER_DESCRIPTION 1014
#define IDC_STARTUP 1015
#define IDC_ALL_USERS 1016
#define IDC_SUMMARY 1017
#define IDC_LICENCE_GROUP 1018

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
