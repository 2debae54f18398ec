/* Numbers of the resources and of the dialog controls, shared by the resource script and the
 * program's dialog procedures. Plain #defines only: the resource compiler reads this file too. */
#ifndef ORVANEL_IDS_H
#define ORVANEL_IDS_H

/* Icon, dialogs */
#define IDI_ORVANEL 100
#define IDD_CHANGEPASSWORD 2000
#define IDD_GETPASSWORD 2001
#define IDD_INVALIDPASSWORD 2002
#define IDD_CONFIGURE 2003

/* Strings */
#define IDS_DESCRIPTION 1
#define IDS_PROTECTEDKEY 1000
#define IDS_SETTINGSFILE 1001
#define IDS_SHAREDSECTION 1002
#define IDS_PASSWORDKEY 1003
#define IDS_MISMATCH 1004
#define IDS_CHANGEPASSWORDCAPTION 1005
#define IDS_WRONGOLDPASSWORD 1006
#define IDS_SAVERSECTION 1007
#define IDS_HELPMEMORY 1008
#define IDS_HELPFILE 1009

/* Controls of the configuration dialog (2003) */
#define IDC_BITMAPLIST 1000
#define IDC_ADDBITMAP 1001
#define IDC_REMOVEBITMAP 1002
#define IDC_BITMAPNAME 1003
#define IDC_INCLUDEDLABEL 1004
#define IDC_BITMAPCOUNT 1005
#define IDC_NOTES 1008
#define IDC_DELAY 101
#define IDC_PROTECTED 108
#define IDC_SETPASSWORD 109
#define IDC_RANGELABEL 0

/* Controls of the change-password dialog (2000) */
#define IDC_OLDLABEL 100
#define IDC_NEWLABEL 101
#define IDC_RETYPELABEL 102
#define IDC_OLDPASSWORD 104
#define IDC_NEWPASSWORD 105
#define IDC_RETYPEPASSWORD 106
#define IDC_HELPBUTTON 109

/* Controls of the password prompt (2001) and the incorrect-password notice (2002) */
#define IDC_PASSWORDLABEL 103
#define IDC_PASSWORD 107
#define IDC_NOTICEICON 108

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif

#endif
