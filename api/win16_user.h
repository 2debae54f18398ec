/*
 * win16_user.h: USER's part of the Windows 3.1 API (platform/user implements it).
 *
 * Windows and classes, messages and their crackers, input, painting, timers, hooks, dialogs and
 * controls, message boxes, menus, system metrics and colours, and rectangles.
 */
#ifndef WIN16_USER_H
#define WIN16_USER_H

#ifdef _WIN32
#include "win16_win32.h"
#else

#include "win16_base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Message crackers: Windows 3.1 packing ----------------------------------------------- */
#define GET_WM_COMMAND_ID(wp, lp) ((UINT)(wp))
/* The low word of lParam is the control's handle and the high word the notification code. An
   lParam of 0x03000012 yields window 0x0012 and code 0x0300, which is EN_CHANGE. */
#define GET_WM_COMMAND_HWND(wp, lp) WORD_HANDLE(HWND, LOWORD(lp))
#define GET_WM_COMMAND_CMD(wp, lp) ((UINT)HIWORD(lp))
/* Expands to two arguments with a comma between them, so it fits where a call takes wParam and
   lParam in a row, as at the end of SendMessage. It cannot be assigned or wrapped in parentheses. */
#define GET_WM_COMMAND_MPS(id, hwnd, cmd) (WPARAM)(id), MAKELPARAM(HANDLE_WORD(hwnd), (cmd))
#define GET_WM_ACTIVATE_STATE(wp, lp) ((UINT)(wp))
#define GET_WM_ACTIVATE_HWND(wp, lp) WORD_HANDLE(HWND, LOWORD(lp))
#define GET_WM_ACTIVATEAPP_ACTIVE(wp, lp) ((BOOL)(wp))
#define GET_WM_NCACTIVATE_ACTIVE(wp, lp) ((BOOL)(wp))
#define GET_WM_SYSCOMMAND_CMD(wp, lp) ((UINT)(wp))
#define GET_WM_TIMER_ID(wp, lp) ((UINT)(wp))
#define GET_WM_ERASEBKGND_HDC(wp, lp) WORD_HANDLE(HDC, (wp))
#define GET_WM_KEYDOWN_VK(wp, lp) ((UINT)(wp))
#define GET_WM_VSCROLL_CODE(wp, lp) ((UINT)(wp))
/* The cast to int16_t restores the sign that LOWORD drops: a low word of 0xFFFF reads as -1, not
   65535. */
#define GET_WM_VSCROLL_POS(wp, lp) ((int16_t)LOWORD(lp))
/* Here the handle is in the high word, the reverse of WM_COMMAND, because the low word holds the
   scroll position. */
#define GET_WM_VSCROLL_HWND(wp, lp) WORD_HANDLE(HWND, HIWORD(lp))
#define GET_WM_VSCROLL_MPS(code, pos, hwnd) (WPARAM)(code), MAKELPARAM((pos), HANDLE_WORD(hwnd))
/* The handle travels in wParam. A nonzero flag in lParam tells the dialog to read wParam as a
   control handle rather than as a next or previous direction. */
#define GET_WM_NEXTDLGCTL_MPS(hwnd, flag) (WPARAM)HANDLE_WORD(hwnd), (LPARAM)(flag)
#define GET_STM_SETICON_MPS(hicon) (WPARAM)HANDLE_WORD(hicon), 0L
/* msg is not used in this packing, since one WM_CTLCOLOR serves all control kinds and names the
   kind in lParam. The parameter is there because Win32 has a separate message for each kind and
   derives the type from it. */
#define GET_WM_CTLCOLOR_HDC(wp, lp, msg) WORD_HANDLE(HDC, (wp))
#define GET_WM_CTLCOLOR_HWND(wp, lp, msg) WORD_HANDLE(HWND, LOWORD(lp))
#define GET_WM_CTLCOLOR_TYPE(wp, lp, msg) HIWORD(lp)
/* The 16-bit window words that became pointer-sized longs on Win32. */
#define GetWindowParent16(hwnd) WORD_HANDLE(HWND, GetWindowWord((hwnd), GWW_HWNDPARENT))
/* GetWindowWord returns a bare WORD, so the value is put back into the distinct handle type before
   the program sees it. */
#define GetWindowInstance16(hwnd) WORD_HANDLE(HINSTANCE, GetWindowWord((hwnd), GWW_HINSTANCE))
/* The MSG a message-filter hook is given in its lParam. */
#define HookMessage(lp) ((MSG FAR*)(lp))

/* ---- Records ---------------------------------------------------------------------------------- */
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    /* As wide as a host pointer, so the record can be larger than the Windows 3.1 one and must not
       be overlaid on 16-bit data. */
    LPARAM lParam;
    /* A millisecond count that wraps after about 49.7 days. Subtract two times as unsigned values
       rather than comparing them directly. */
    DWORD time;
    POINT pt;
} MSG, FAR* LPMSG;

/* RegisterClass reads this record through a const pointer, and GetClassInfo fills one in through a
   writable pointer. */
typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    /* Extra bytes per window, reached with GetWindowWord and GetWindowLong at offsets from 0 up.
       Negative offsets name the built-in fields instead. */
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    /* Either a real brush or a system colour index plus one, cast to HBRUSH. The one is added so
       that COLOR_SCROLLBAR, index 0, differs from a null brush; COLOR_WINDOW becomes 6. */
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, FAR* LPWNDCLASS;

/* WM_NCCREATE and WM_CREATE carry the address of this record in lParam. */
typedef struct tagCREATESTRUCT {
    /* The last argument of CreateWindow or CreateWindowEx, by which a creator hands its own data
       to the window procedure. */
    void FAR* lpCreateParams;
    HINSTANCE hInstance;
    /* For a child window this is the control id in a handle's type, not a menu. */
    HMENU hMenu;
    HWND hwndParent;
    /* Size comes before position and y before x, the reverse of the CreateWindow arguments. Fill
       the fields by name, as a positional initialiser in argument order would swap them. */
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    /* Signed here, though CreateWindow takes a DWORD. WS_POPUP sets the top bit and makes the
       value negative, so test styles with a mask and not by comparing sizes. */
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT, FAR* LPCREATESTRUCT;

/* BeginPaint fills this in and EndPaint needs the same record back, so keep it unchanged between
   the two calls. */
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    /* Nonzero when the background has still to be erased by the painting code. */
    BOOL fErase;
    /* The area to repaint, in client coordinates, with right and bottom just outside it. */
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, FAR* LPPAINTSTRUCT;

/* ---- Window styles and classes ---------------------------------------------------------------- */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
/* This is WS_BORDER and WS_DLGFRAME together: 0x00800000 | 0x00400000 = 0x00C00000. A window with
   just a border gives a nonzero result under this mask, so compare the masked value with
   WS_CAPTION itself. */
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
/* Same bit as WS_GROUP, as WS_MAXIMIZEBOX is the same bit as WS_TABSTOP. Controls read these bits
   as grouping and tab order, framed top-level windows as caption boxes. */
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
/* Adds up to 0x00CF0000. WS_OVERLAPPED contributes nothing, being zero, so it cannot be tested for
   with a mask. */
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TRANSPARENT 0x00000020L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_KEYCVTWINDOW 0x0004
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOKEYCVT 0x0100
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_BYTEALIGNCLIENT 0x1000
#define CS_BYTEALIGNWINDOW 0x2000
#define CS_GLOBALCLASS 0x4000

/* The cast makes this -32768. Without it the constant would be 32768, which would not compare
   equal to the int16_t x of a CREATESTRUCT holding the same bits. */
#define CW_USEDEFAULT ((int16_t)0x8000)

/* Negative offsets select the window's built-in fields. Use the GWL_ names with the Long calls and
   the GWW_ names with the Word calls, since the prefix gives the field's width. */
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
/* The DWL_ offsets are three four-byte slots at 0, 4 and 8 in a dialog's extra bytes. A dialog
   procedure returns a BOOL, so it stores a message's real result in this slot and returns TRUE. */
#define DWL_MSGRESULT 0
#define DWL_DLGPROC 4
#define DWL_USER 8

#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
/* Same value as SW_SHOWNORMAL, just as SW_MAXIMIZE equals SW_SHOWMAXIMIZED, so a switch cannot
   list both names of a pair. */
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* The SWP_NO flags each hold back one part of SetWindowPos. With no flags it moves, sizes,
   reorders, redraws and activates, so a call meant just to move a window needs NOSIZE and
   NOZORDER. */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
/* On a 64-bit host this is a pointer with all bits set, while WORD_HANDLE(HWND, 0xFFFF) has just
   the low 16 set. Compare through HANDLE_WORD, which gives 0xFFFF for both. */
#define HWND_TOPMOST ((HWND)-1)
#define HWND_NOTOPMOST ((HWND)-2)
#define HWND_DESKTOP ((HWND)0)

/* ---- Messages ------------------------------------------------------------------------------------- */
#define WM_NULL 0x0000
/* WM_NCCREATE comes before this message. Returning -1 from it makes the creation fail, and
   CreateWindow then gives a null handle. */
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
/* Makes GetMessage return zero, which ends the message loop. It is not delivered to a window
   procedure, so cleanup belongs in WM_DESTROY or after the loop. */
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_ENDSESSION 0x0016
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_CHILDACTIVATE 0x0022
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
/* The last message a window gets, after WM_DESTROY and after its children are gone, which makes it
   the place to free data tied to the window. */
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
/* The non-client button messages lie 0x160 below their client twins: WM_LBUTTONDOWN 0x0201 - 0x160
   = 0x00A1. Their wParam is a hit-test code, not a set of MK_ bits. */
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_NCRBUTTONDOWN 0x00A4
#define WM_NCRBUTTONUP 0x00A5
#define WM_NCRBUTTONDBLCLK 0x00A6
#define WM_NCMBUTTONDOWN 0x00A7
#define WM_NCMBUTTONUP 0x00A8
#define WM_NCMBUTTONDBLCLK 0x00A9
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_DEADCHAR 0x0103
/* The SYS key messages are the plain ones plus 4, and are sent for keys pressed with Alt held and
   for F10. */
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSDEADCHAR 0x0107
/* lParam is the lParamInit given to the Param forms of the dialog calls. Returning TRUE lets the
   dialog set the default focus; return FALSE after setting the focus yourself. */
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
/* Sent to windows whose class has CS_DBLCLKS. It takes the place of the second WM_LBUTTONDOWN, so
   the order is down, up, double-click, up. */
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
/* Numbers from here up mean what the receiving window's class says. WM_USER + 0 is EM_GETSEL to an
   edit control, BM_GETCHECK to a button, STM_SETICON to a static and DM_GETDEFID to a dialog, so a
   message sent to the wrong class is taken for another one. */
#define WM_USER 0x0400

#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4

#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define HTERROR (-2)
/* Signed, and it stays -1 in an LRESULT. A hit-test code carried in a WPARAM or a low word becomes
   0xFFFF, so cast it to int16_t before comparing. */
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTMENU 5
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTBOTTOM 15
#define HTBORDER 18

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* System commands */
#define SC_SIZE 0xF000
/* Windows uses the low four bits of the command for itself, so mask with 0xFFF0 first: 0xF012 &
   0xFFF0 = 0xF010, which is SC_MOVE. */
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_CLOSE 0xF060
#define SC_VSCROLL 0xF070
#define SC_HSCROLL 0xF080
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_ARRANGE 0xF110
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130
#define SC_SCREENSAVE 0xF140
#define SC_HOTKEY 0xF150

/* Menus (enough for the system menu) */
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
/* The zero flags, this one with MF_BYCOMMAND, MF_UNCHECKED and MF_STRING, are defaults and cannot
   be tested with a mask. Test for the opposite flag being clear. */
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000

/* Virtual keys */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
/* The Alt key. */
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_EXECUTE 0x2B
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
/* The keypad digits run on from here to 0x69, just below VK_MULTIPLY. Letters and top-row digits
   have no names because their key codes are the characters 'A' to 'Z' and '0' to '9'. */
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
/* The function keys are consecutive, so key n is VK_F1 + n - 1: F10 is 0x70 + 9 = 0x79. */
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

/* Hooks */
#define WH_MSGFILTER (-1)
#define WH_JOURNALRECORD 0
#define WH_JOURNALPLAYBACK 1
#define WH_KEYBOARD 2
#define WH_GETMESSAGE 3
#define WH_CALLWNDPROC 4
#define WH_SYSMSGFILTER 6
/* A hook procedure acts on codes of zero and above. For a negative code it should hand the call on
   to DefHookProc without acting. */
#define HC_ACTION 0
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_MOVE 3
#define MSGF_SIZE 4
#define MSGF_SCROLLBAR 5
#define MSGF_NEXTWINDOW 6

/* ---- Dialogs and controls --------------------------------------------------------------------- */
#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
/* The high word of the DM_GETDEFID answer when a default button exists. With id 1 the answer is
   0x534B0001, so check the high word before using the low word as an id. */
#define DC_HASDEFID 0x534B

#define IDOK 1
/* The Escape key also produces this id through IsDialogMessage, even in a dialog without a Cancel
   button, so a dialog procedure should handle it. */
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
/* Same bit as DLGC_WANTALLKEYS. The two names differ just in how the question was asked, for keys
   in general or for the one message in lParam. */
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

/* Static */
#define SS_LEFT 0x00000000L
/* The kinds from SS_LEFT to SS_LEFTNOWORDWRAP are numbers in the low four bits, not flags, so they
   must not be combined. SS_NOPREFIX is a separate flag that may be added. */
#define SS_CENTER 0x00000001L
#define SS_RIGHT 0x00000002L
#define SS_ICON 0x00000003L
#define SS_BLACKRECT 0x00000004L
#define SS_GRAYRECT 0x00000005L
#define SS_WHITERECT 0x00000006L
#define SS_BLACKFRAME 0x00000007L
#define SS_GRAYFRAME 0x00000008L
#define SS_WHITEFRAME 0x00000009L
#define SS_SIMPLE 0x0000000BL
#define SS_LEFTNOWORDWRAP 0x0000000CL
#define SS_NOPREFIX 0x00000080L
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

/* Button */
#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_CHECKBOX 0x00000002L
#define BS_AUTOCHECKBOX 0x00000003L
#define BS_RADIOBUTTON 0x00000004L
#define BS_3STATE 0x00000005L
#define BS_AUTO3STATE 0x00000006L
#define BS_GROUPBOX 0x00000007L
#define BS_USERBUTTON 0x00000008L
#define BS_AUTORADIOBUTTON 0x00000009L
#define BS_OWNERDRAW 0x0000000BL
#define BS_LEFTTEXT 0x00000020L
/* Takes the button kind out of the style: BS_AUTORADIOBUTTON | BS_LEFTTEXT is 0x29, and masked it
   is 9. Compare the masked value, since BS_AUTO3STATE (6) contains the bits of BS_CHECKBOX (2) and
   BS_RADIOBUTTON (4). */
#define BS_TYPEMASK 0x0000000FL
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
/* Zero is also the code in a WM_COMMAND from a menu. The two are told apart by the window handle,
   which is null for a menu. */
#define BN_CLICKED 0
#define BN_PAINT 1
#define BN_HILITE 2
#define BN_UNHILITE 3
#define BN_DISABLE 4
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

/* Edit */
#define ES_LEFT 0x00000000L
#define ES_CENTER 0x00000001L
#define ES_RIGHT 0x00000002L
#define ES_MULTILINE 0x00000004L
#define ES_UPPERCASE 0x00000008L
#define ES_LOWERCASE 0x00000010L
#define ES_PASSWORD 0x00000020L
#define ES_AUTOVSCROLL 0x00000040L
#define ES_AUTOHSCROLL 0x00000080L
#define ES_NOHIDESEL 0x00000100L
#define ES_OEMCONVERT 0x00000400L
#define ES_READONLY 0x00000800L
#define ES_WANTRETURN 0x00001000L
/* The answer packs the start in the low word and the end in the high word: a selection from 2 to 5
   returns 0x00050002. */
#define EM_GETSEL (WM_USER + 0)
/* In the Windows 3.1 form lParam packs start and end with MAKELPARAM and wParam is a scroll flag.
   Win32 passes start in wParam and end in lParam, so the packing differs between the builds. */
#define EM_SETSEL (WM_USER + 1)
#define EM_GETRECT (WM_USER + 2)
#define EM_SETRECT (WM_USER + 3)
#define EM_SETRECTNP (WM_USER + 4)
#define EM_LINESCROLL (WM_USER + 6)
#define EM_GETMODIFY (WM_USER + 8)
#define EM_SETMODIFY (WM_USER + 9)
#define EM_GETLINECOUNT (WM_USER + 10)
#define EM_LINEINDEX (WM_USER + 11)
#define EM_LINELENGTH (WM_USER + 17)
#define EM_REPLACESEL (WM_USER + 18)
/* The first WORD of the buffer must hold its size before the message is sent, and the copied line
   has no terminating zero. Add one using the returned length. */
#define EM_GETLINE (WM_USER + 20)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_CANUNDO (WM_USER + 22)
#define EM_UNDO (WM_USER + 23)
#define EM_SETPASSWORDCHAR (WM_USER + 28)
#define EM_EMPTYUNDOBUFFER (WM_USER + 29)
#define EM_GETFIRSTVISIBLELINE (WM_USER + 30)
#define EM_SETREADONLY (WM_USER + 31)
#define EM_GETPASSWORDCHAR (WM_USER + 34)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
/* Comes before the changed text is drawn, while EN_CHANGE comes after. */
#define EN_UPDATE 0x0400
#define EN_ERRSPACE 0x0500
#define EN_MAXTEXT 0x0501
#define EN_HSCROLL 0x0601
#define EN_VSCROLL 0x0602

/* List box */
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_OWNERDRAWFIXED 0x0010L
#define LBS_OWNERDRAWVARIABLE 0x0020L
#define LBS_HASSTRINGS 0x0040L
#define LBS_USETABSTOPS 0x0080L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_MULTICOLUMN 0x0200L
#define LBS_WANTKEYBOARDINPUT 0x0400L
#define LBS_EXTENDEDSEL 0x0800L
#define LBS_DISABLENOSCROLL 0x1000L
/* Mixes list box bits with general window styles: 0x0001 | 0x0002 | 0x00200000 | 0x00800000 =
   0x00A00003. It includes sorting, so LB_ADDSTRING may place an item anywhere; use the index it
   returns. */
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETSEL (WM_USER + 6)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETSEL (WM_USER + 8)
#define LB_GETCURSEL (WM_USER + 9)
/* Copies with no length limit given, so size the buffer from LB_GETTEXTLEN plus one for the
   terminating zero. */
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_GETITEMRECT (WM_USER + 25)
#define LB_GETITEMDATA (WM_USER + 26)
#define LB_SETITEMDATA (WM_USER + 27)
#define LB_OKAY 0
/* Keep list box results in a signed type. Stored in the 16-bit UINT, -1 becomes 65535 and no
   longer equals LB_ERR. */
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SELCANCEL 3
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

/* Scroll bars */
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
/* For this code and SB_THUMBTRACK the position in lParam is meaningful. For line and page codes
   the program works out the new position itself. */
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

/* Message boxes */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
/* The style is made of four-bit fields. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x0124: this
   mask gives 4, and MB_ICONMASK gives 0x20. */
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
/* Equal to MB_ICONHAND | MB_ICONQUESTION, so the icon must be compared as a whole field and not
   tested bit by bit. */
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

/* System cursors */
#define IDC_ARROW MAKEINTRESOURCE(32512)
/* These are numbers dressed as string pointers and must not be dereferenced. 32513 is below
   0x10000, so IS_INTRESOURCE recognises it. Pass a null instance to LoadCursor with them. */
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)

/* System metrics */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
/* The border of a window that can be resized. SM_CXDLGFRAME is for dialog frames and SM_CXBORDER
   for thin borders, so pick the one that matches the window style. */
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_PENWINDOWS 41
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
#define SM_MOUSEPRESENT 19
#define SM_SWAPBUTTON 23

/* Pen extension registration */
#define RPA_DEFAULT 1

/* Help */
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS 0x0003
#define HELP_HELPONHELP 0x0004
#define HELP_SETINDEX 0x0005
#define HELP_KEY 0x0101

/* Colours for GetSysColor */
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20

/* The values that GET_WM_CTLCOLOR_TYPE yields, naming the kind of control about to be drawn. */
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

/* ---- User --------------------------------------------------------------------------------------- */
ATOM WINAPI RegisterClass(const WNDCLASS FAR* lpwc);
BOOL WINAPI UnregisterClass(LPCSTR lpszClassName, HINSTANCE hinst);
BOOL WINAPI GetClassInfo(HINSTANCE hinst, LPCSTR lpszClassName, WNDCLASS FAR* lpwc);
/* The window procedure has already handled WM_CREATE when this returns, so it runs before the
   caller has stored the handle. A null result means failure. */
HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                         int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst, void FAR* lpvCreateParams);
HWND WINAPI CreateWindowEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x,
                           int y, int nWidth, int nHeight, HWND hwndParent, HMENU hmenu, HINSTANCE hinst,
                           void FAR* lpvCreateParams);
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
BOOL WINAPI IsWindowEnabled(HWND hwnd);
/* Returns the earlier state: nonzero if the window was disabled before the call. ShowWindow
   likewise returns whether the window was visible, not whether it succeeded. */
BOOL WINAPI EnableWindow(HWND hwnd, BOOL fEnable);
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow);
void WINAPI UpdateWindow(HWND hwnd);
BOOL WINAPI MoveWindow(HWND hwnd, int nLeft, int nTop, int nWidth, int nHeight, BOOL fRepaint);
BOOL WINAPI SetWindowPos(HWND hwnd, HWND hwndInsertAfter, int x, int y, int cx, int cy, UINT fuFlags);
void WINAPI GetWindowRect(HWND hwnd, RECT FAR* lprc);
/* left and top are zero, so right and bottom are the width and height. GetWindowRect gives screen
   coordinates instead. */
void WINAPI GetClientRect(HWND hwnd, RECT FAR* lprc);
void WINAPI ClientToScreen(HWND hwnd, POINT FAR* lppt);
void WINAPI ScreenToClient(HWND hwnd, POINT FAR* lppt);
HWND WINAPI WindowFromPoint(POINT pt);
/* pt is in the parent's client coordinates, unlike WindowFromPoint, which takes screen
   coordinates. */
HWND WINAPI ChildWindowFromPoint(HWND hwndParent, POINT pt);
LONG WINAPI GetWindowLong(HWND hwnd, int nOffset);
/* nVal is 32 bits wide on any host, so a 64-bit pointer does not fit in it whole. */
LONG WINAPI SetWindowLong(HWND hwnd, int nOffset, LONG nVal);
WORD WINAPI GetWindowWord(HWND hwnd, int nOffset);
WORD WINAPI SetWindowWord(HWND hwnd, int nOffset, WORD nVal);
HWND WINAPI GetParent(HWND hwnd);
HWND WINAPI SetParent(HWND hwndChild, HWND hwndNewParent);
HWND WINAPI GetWindow(HWND hwnd, UINT fuRel);
BOOL WINAPI IsChild(HWND hwndParent, HWND hwnd);
HWND WINAPI GetDesktopWindow(void);
int WINAPI GetClassName(HWND hwnd, LPSTR lpszClassName, int cchClassName);
void WINAPI SetWindowText(HWND hwnd, LPCSTR lpsz);
/* cbMax counts the terminating zero: a buffer of 10 holds at most 9 characters. */
int WINAPI GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax);
int WINAPI GetWindowTextLength(HWND hwnd);

/* Two zero filters let all messages through. The result is zero for WM_QUIT. */
BOOL WINAPI GetMessage(MSG FAR* lpmsg, HWND hwnd, UINT uMsgFilterMin, UINT uMsgFilterMax);
BOOL WINAPI PeekMessage(MSG FAR* lpmsg, HWND hwnd, UINT uFilterFirst, UINT uFilterLast, UINT fuRemove);
/* Returns before the message is handled, so anything lParam points to must still exist later.
   SendMessage returns after handling, so it can carry a pointer to a local variable. */
BOOL WINAPI PostMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI TranslateMessage(const MSG FAR* lpmsg);
LONG WINAPI DispatchMessage(const MSG FAR* lpmsg);
void WINAPI PostQuitMessage(int nExitCode);
LRESULT WINAPI DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI CallWindowProc(WNDPROC wndprcPrev, HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
UINT WINAPI RegisterWindowMessage(LPCSTR lpsz);
BOOL WINAPI WaitMessage(void);
/* Packs x in the low word and y in the high word, in screen coordinates. Cast each to int16_t,
   since either can be negative. */
DWORD WINAPI GetMessagePos(void);
LONG WINAPI GetMessageTime(void);
BOOL WINAPI CallMsgFilter(MSG FAR* lpmsg, int nCode);

/* uTimeout is a 16-bit count of milliseconds, so 65535, about 65 seconds, is the longest interval.
   With a null hwnd the id is ignored and the returned one must go to KillTimer. */
UINT WINAPI SetTimer(HWND hwnd, UINT idTimer, UINT uTimeout, TIMERPROC tmprc);
BOOL WINAPI KillTimer(HWND hwnd, UINT idTimer);

HWND WINAPI SetFocus(HWND hwnd);
HWND WINAPI GetFocus(void);
HWND WINAPI GetActiveWindow(void);
HWND WINAPI SetActiveWindow(HWND hwnd);
HWND WINAPI SetCapture(HWND hwnd);
void WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);
/* Bit 0x8000 says the key is down and bit 1 that it is toggled. The state is as of the last
   message taken from the queue; GetAsyncKeyState asks about the present moment. */
int WINAPI GetKeyState(int nVirtKey);
int WINAPI GetAsyncKeyState(int vkey);

HCURSOR WINAPI SetCursor(HCURSOR hcur);
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR lpszCursor);
void WINAPI GetCursorPos(POINT FAR* lppt);
void WINAPI SetCursorPos(int x, int y);
/* Raises or lowers a counter, and the cursor shows while it is zero or more. Two hiding calls
   therefore need two showing calls. */
int WINAPI ShowCursor(BOOL fShow);

void WINAPI InvalidateRect(HWND hwnd, const RECT FAR* lprc, BOOL fErase);
void WINAPI ValidateRect(HWND hwnd, const RECT FAR* lprc);
BOOL WINAPI GetUpdateRect(HWND hwnd, RECT FAR* lprc, BOOL fErase);
/* Call this in answer to WM_PAINT and pair it with EndPaint. It also validates the update area;
   without that, WM_PAINT would keep coming. */
HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR* lpps);
void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR* lpps);
HDC WINAPI GetDC(HWND hwnd);
HDC WINAPI GetWindowDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);

int WINAPI GetSystemMetrics(int nIndex);
COLORREF WINAPI GetSysColor(int nDspElement);

HOOKPROC WINAPI SetWindowsHook(int idHook, HOOKPROC hkprc);
BOOL WINAPI UnhookWindowsHook(int idHook, HOOKPROC hkprc);
/* lphhook is the address of the variable holding what SetWindowsHook returned, which is the next
   hook in the chain. */
DWORD WINAPI DefHookProc(int code, WPARAM wParam, LPARAM lParam, HOOKPROC FAR* lphhook);

int WINAPI DialogBox(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc);
/* Runs its own message loop and returns the nResult given to EndDialog. Creation failure gives -1,
   so avoid that value as a result. */
int WINAPI DialogBoxParam(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc, LPARAM lParamInit);
HWND WINAPI CreateDialog(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc);
/* Returns at once with a modeless dialog. The program's loop must pass messages to IsDialogMessage
   for keyboard handling, and the dialog is closed with DestroyWindow, not EndDialog. */
HWND WINAPI CreateDialogParam(HINSTANCE hinst, LPCSTR lpszDlgTemp, HWND hwndOwner, DLGPROC dlgprc,
                              LPARAM lParamInit);
void WINAPI EndDialog(HWND hwndDlg, int nResult);
/* Dialogs from a template in memory. Windows 3.1 takes an HGLOBAL; here the template's address,
 * as Win32 does: a DLGTEMPLATE (or DLGTEMPLATEEX) laid out as the resource compiler writes it. */
int WINAPI DialogBoxIndirect(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc);
int WINAPI DialogBoxIndirectParam(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc,
                                  LPARAM lParamInit);
HWND WINAPI CreateDialogIndirect(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc);
HWND WINAPI CreateDialogIndirectParam(HINSTANCE hinst, const void FAR* lpTemplate, HWND hwndOwner, DLGPROC dlgprc,
                                      LPARAM lParamInit);
LRESULT WINAPI DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);
/* When this returns nonzero the message has been handled and must not go on to TranslateMessage
   and DispatchMessage. */
BOOL WINAPI IsDialogMessage(HWND hwndDlg, MSG FAR* lpmsg);
/* Converts dialog units to pixels with the dialog's font: x times the average character width over
   4, y times the height over 8. For an 8 by 16 font, 40 by 10 units become 80 by 20 pixels. */
void WINAPI MapDialogRect(HWND hwndDlg, RECT FAR* lprc);
DWORD WINAPI GetDialogBaseUnits(void);
HWND WINAPI GetDlgItem(HWND hwndDlg, int idControl);
int WINAPI GetDlgCtrlID(HWND hwnd);
void WINAPI SetDlgItemText(HWND hwndDlg, int idControl, LPCSTR lpsz);
int WINAPI GetDlgItemText(HWND hwndDlg, int idControl, LPSTR lpsz, int cbMax);
void WINAPI SetDlgItemInt(HWND hwndDlg, int idControl, UINT uValue, BOOL fSigned);
/* Zero is both a valid number and the failure result, and lpfTranslated tells them apart. With
   fSigned the value returns in a 16-bit UINT, so cast it to int16_t. */
UINT WINAPI GetDlgItemInt(HWND hwndDlg, int idControl, BOOL FAR* lpfTranslated, BOOL fSigned);
LRESULT WINAPI SendDlgItemMessage(HWND hwndDlg, int idDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam);
void WINAPI CheckDlgButton(HWND hwndDlg, int idButton, UINT uCheck);
UINT WINAPI IsDlgButtonChecked(HWND hwndDlg, int idButton);
HWND WINAPI GetNextDlgTabItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
HWND WINAPI GetNextDlgGroupItem(HWND hwndDlg, HWND hwndCtrl, BOOL fPrevious);
int WINAPI MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle);
void WINAPI MessageBeep(UINT uAlert);

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL fRevert);
BOOL WINAPI EnableMenuItem(HMENU hmenu, UINT idEnableItem, UINT uEnable);
UINT WINAPI GetMenuState(HMENU hmenu, UINT idItem, UINT fuFlags);

BOOL WINAPI WinHelp(HWND hwnd, LPCSTR lpszHelpFile, UINT fuCommand, DWORD dwData);

/* Rectangles */
void WINAPI SetRect(RECT FAR* lprc, int nLeft, int nTop, int nRight, int nBottom);
void WINAPI SetRectEmpty(RECT FAR* lprc);
void WINAPI CopyRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc);
BOOL WINAPI IsRectEmpty(const RECT FAR* lprc);
/* Left and top are inside, right and bottom are not: in a rectangle from 0 to 10, x = 9 is in and
   x = 10 is out. */
BOOL WINAPI PtInRect(const RECT FAR* lprc, POINT pt);
void WINAPI OffsetRect(RECT FAR* lprc, int x, int y);
/* Moves both edges, so the width changes by twice xAmt: 10 to 20 with xAmt 2 becomes 8 to 22.
   Negative amounts shrink the rectangle. */
void WINAPI InflateRect(RECT FAR* lprc, int xAmt, int yAmt);
/* Returns FALSE and leaves an empty destination when the sources do not overlap. Rectangles that
   merely share an edge do not overlap. */
BOOL WINAPI IntersectRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc1, const RECT FAR* lprcSrc2);
/* An empty source is ignored, so the result is then the other rectangle and is not stretched to
   reach the empty one's corner. */
BOOL WINAPI UnionRect(RECT FAR* lprcDst, const RECT FAR* lprcSrc1, const RECT FAR* lprcSrc2);
BOOL WINAPI EqualRect(const RECT FAR* lprc1, const RECT FAR* lprc2);

#ifdef __cplusplus
}
#endif

#endif /* !_WIN32 */
#endif /* WIN16_USER_H */
