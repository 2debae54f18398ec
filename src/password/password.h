/* Password protection: the encoding, the prompt before the saver closes and the change-password
 * dialog. */
#ifndef PASSWORD_H
#define PASSWORD_H

#include "win16.h"

#define PASSWORD_SIZE 21 /* 20 characters and the NUL */

void EncodePassword(LPSTR text);
void ScramblePassword(LPSTR text);
void XorIfAcceptable(BYTE FAR* character, WORD value);
/* Zeroes a typed or stored password, so that it does not stay behind in memory. */
void ClearPassword(char FAR* buffer, int size);

/* The password prompt (password_prompt.cpp). */
extern int16_t NoticeShowing;
extern int16_t NoticeDismissed;
int16_t ConfirmCloseWithPassword(HWND window);
BOOL CALLBACK DLGGETPASSWORD(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK DLGINVALIDPASSWORD(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

/* The change-password dialog (change_password.cpp). */
extern char StoredPassword[PASSWORD_SIZE];
extern int16_t HelpStarted;
extern HWND OldPasswordEdit;
extern HWND NewPasswordEdit;
extern HWND RetypePasswordEdit;
extern HWND ChangeOkButton;
extern HWND OldPasswordLabel;
extern HWND NewPasswordLabel;
extern HWND RetypePasswordLabel;
BOOL CALLBACK DLGCHANGEPASSWORD(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam);

#endif
