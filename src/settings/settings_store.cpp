/* The settings kept in "control.ini" and the string resources the program needs by name. */
#include "settings.h"

#include "../../resources/orvanel_ids.h"
#include "../startup/startup.h"

char BitmapTable[BITMAP_COUNT][BITMAP_NAME_SIZE];
WORD DelaySeconds;
int16_t PasswordProtected;

char ProtectedKey[22];
char SettingsFile[13];
char SharedSection[22];
char PasswordKey[16];
char MismatchText[255];
char ChangePasswordCaption[30];
char WrongOldPasswordText[255];
char HelpMemoryText[255];
char HelpFile[13];

const char SpeedKey[] = SPEED_KEY;
const char NoBitmap[] = "none";

void LoadStrings(void)
{
    LoadString(AppInstance, IDS_PROTECTEDKEY, ProtectedKey, sizeof(ProtectedKey));
    LoadString(AppInstance, IDS_SETTINGSFILE, SettingsFile, sizeof(SettingsFile));
    LoadString(AppInstance, IDS_SHAREDSECTION, SharedSection, sizeof(SharedSection));
    LoadString(AppInstance, IDS_PASSWORDKEY, PasswordKey, sizeof(PasswordKey));
    LoadString(AppInstance, IDS_MISMATCH, MismatchText, sizeof(MismatchText));
    LoadString(AppInstance, IDS_CHANGEPASSWORDCAPTION, ChangePasswordCaption, sizeof(ChangePasswordCaption));
    LoadString(AppInstance, IDS_WRONGOLDPASSWORD, WrongOldPasswordText, sizeof(WrongOldPasswordText));
    LoadString(AppInstance, IDS_HELPFILE, HelpFile, sizeof(HelpFile));
    LoadString(AppInstance, IDS_HELPMEMORY, HelpMemoryText, sizeof(HelpMemoryText));
}

void BitmapKeyName(LPSTR key, int16_t index)
{
    wsprintf(key, BITMAP_KEY_FORMAT, (int)(index + 1));
}

void ReadSettings(void)
{
    char key[BITMAP_KEY_SIZE];
    int16_t i;

    DelaySeconds = (WORD)GetPrivateProfileInt(SaverSection, SpeedKey, 30, SettingsFile);
    if (DelaySeconds < 10)
        DelaySeconds = 10;
    if (DelaySeconds > 60)
        DelaySeconds = 60;

    PasswordProtected = (int16_t)GetPrivateProfileInt(SaverSection, ProtectedKey, 0, SettingsFile);

    for (i = 0; i < BITMAP_COUNT; i++) {
        BitmapKeyName(key, i);
        GetPrivateProfileString(SaverSection, key, NoBitmap, BitmapTable[i], BITMAP_NAME_SIZE, SettingsFile);
    }
}

void WriteSettingInt(LPCSTR section, LPCSTR key, WORD value)
{
    char text[8];

    wsprintf(text, "%u", (UINT)value);
    WritePrivateProfileString(section, key, text, SettingsFile);
}
