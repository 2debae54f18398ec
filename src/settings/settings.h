/* The settings kept in "control.ini", the string resources and their buffers. */
#ifndef SETTINGS_H
#define SETTINGS_H

#include "win16.h"

#define BITMAP_COUNT 15
#define BITMAP_NAME_SIZE 50
#define BITMAP_KEY_SIZE 10 /* "BITMAP15" and the NUL */
#define BITMAP_KEY_FORMAT "BITMAP%d" /* the key of entry n, from 1 */

extern char BitmapTable[BITMAP_COUNT][BITMAP_NAME_SIZE];
extern WORD DelaySeconds;
extern int16_t PasswordProtected;

extern char ProtectedKey[22];
extern char SettingsFile[13];
extern char SharedSection[22];
extern char PasswordKey[16];
extern char MismatchText[255];
extern char ChangePasswordCaption[30];
extern char WrongOldPasswordText[255];
extern char HelpMemoryText[255];
extern char HelpFile[13];

#define SPEED_KEY "Speed" /* the delay's key */
extern const char SpeedKey[];  /* SPEED_KEY */
extern const char NoBitmap[];  /* "none": the entry of a key missing from the file */

void LoadStrings(void);
void ReadSettings(void);
void WriteSettingInt(LPCSTR section, LPCSTR key, WORD value);
/* The key of BitmapTable entry `index` (from 0): "BITMAP1" to "BITMAP15". */
void BitmapKeyName(LPSTR key, int16_t index);

/* The configuration dialog. */
extern HWND SetPasswordButton;
extern HWND ConfigOkButton;
extern int16_t ConfigHelpStarted;

BOOL CALLBACK SCREENSAVERCONFIGUREDIALOG(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
void FillBitmapList(HWND hDlg);

/* The spin-arrow control's procedure: exported, never registered. */
LRESULT CALLBACK ARROWCONTROLPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
