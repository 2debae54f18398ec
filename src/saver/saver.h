/* The full-screen saver window: its slideshow procedure and its default behaviour. */
#ifndef SAVER_H
#define SAVER_H

#include "win16.h"

extern int16_t ScreenWidth;
extern int16_t ScreenHeight;
#define SLIDE_TIMER_ID 200 /* the slideshow's tick */

extern UINT SlideTimer;
extern int16_t ImageLoaded;
extern HBITMAP BannerBitmap;

/* What ends the saver (saver_default.cpp). */
extern POINT MouseOrigin;
extern int16_t MouseOriginValid;
extern int16_t ClosingInProgress;

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SaverDefaultProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
int16_t AdvanceSlide(HWND hwnd);
int16_t ShowTitleBanner(HWND hwnd);
void ReleasePicture(void);
void StopSlideTimer(HWND hwnd);

#endif
