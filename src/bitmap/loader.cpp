/* The bitmap file loader: the next name of the list, its headers checked, and the whole picture
 * read into DibBuffer as a packed DIB (header, colour table, bits). */
#include "bitmap/bitmap.h"

#include "saver/saver.h"
#include "settings/settings.h"

HGLOBAL DibBuffer;
WORD BitsOffset;
int16_t NextSlot;
char CurrentFileName[CURRENT_NAME_SIZE];
char LoadMessage[LOAD_MESSAGE_SIZE];
WORD ColourCount;

const char OpenFailedText[] = "Can't open file - check name and path for '%ls'";
const char NotBitmapText[] = "File is not a bitmap: '%ls'";
const char ShortHeaderText[] =
    "Unsuccessful read of bitmap (err 1) '%ls' - remove this bitmap from your list.";
const char BadHeaderText[] =
    "Unsuccessful read of bitmap (err 2) '%ls' - remove this bitmap from your list.";
const char ReallocFailedText[] =
    "Can't reallocate DIB info '%ls' - remove - remove this bitmap from your list.";

#define BITMAP_TYPE 0x4D42 /* "BM" */
#define FILE_HEADER_SIZE 14
#define INFO_HEADER_SIZE 40
#define CORE_HEADER_SIZE 12
#define READ_PIECE 0x8000
#define LAST_SLOT (BITMAP_COUNT - 1)

/* Takes the next name of the list: the show runs up to the first free entry or the 15th, then
 * starts again at the first. */
static void ChooseNextFile(void)
{
    if (BitmapTable[NextSlot][0] != '\0') {
        lstrcpyn(CurrentFileName, BitmapTable[NextSlot], BITMAP_NAME_SIZE);
        NextSlot = (int16_t)(NextSlot == LAST_SLOT ? 0 : NextSlot + 1);
    } else {
        lstrcpyn(CurrentFileName, BitmapTable[0], BITMAP_NAME_SIZE);
        NextSlot = 1;
    }
}

/* Bytes the pixel rows of an uncompressed picture take, or 0xFFFFFFFF when they would not even
 * fit in 32 bits. Width and height are already known to lie in 1..32767, so the row's bit count
 * cannot wrap; only the product with the height can. */
static DWORD PixelBytesNeeded(LPBITMAPINFOHEADER header)
{
    DWORD rowBits = (DWORD)header->biWidth * header->biBitCount + 31;
    DWORD rowBytes = (rowBits & ~31UL) >> 3;
    if (rowBytes != 0 && (DWORD)header->biHeight > 0xFFFFFFFFUL / rowBytes)
        return 0xFFFFFFFFUL;
    return rowBytes * (DWORD)header->biHeight;
}

/* Checks the information header just read and fills in what the file left 0. Returns the text of
 * the failure, or 0 when the picture can be read. */
static LPCSTR PrepareInfoHeader(LPBITMAPINFOHEADER header)
{
    /* The 12-byte core header of older files is refused, and so is any other header shorter
     * than the 40 bytes read: its colour table would lie on top of the header. */
    if (header->biSize == CORE_HEADER_SIZE || header->biSize < INFO_HEADER_SIZE)
        return BadHeaderText;

    /* A colour count beyond 16 bits cannot be what the file means, and its low 16 bits would
     * give a table that disagrees with biClrUsed. */
    if (header->biClrUsed > 0xFFFFUL)
        return BadHeaderText;

    ColourCount = LOWORD(header->biClrUsed);
    if (ColourCount == 0 && header->biBitCount != 24) {
        /* Only 1, 4 and 8 bits per pixel have a colour table of their own size; any other
         * depth without a stated count is no Windows 3.0 picture. */
        if (header->biBitCount != 1 && header->biBitCount != 4 && header->biBitCount != 8)
            return BadHeaderText;
        ColourCount = (WORD)(1 << header->biBitCount);
    }

    /* The bits start at a 16-bit offset: a header and colour table that do not end inside the
     * first 64 KB would wrap BitsOffset back into the header. */
    if (header->biSize + 4UL * ColourCount > 0xFFFFUL)
        return BadHeaderText;

    /* The renderer works in signed 16 bits and has no top-down pictures: a picture must be
     * 1 to 32767 pixels each way. */
    if (header->biWidth <= 0 || header->biWidth > 0x7FFF || header->biHeight <= 0 || header->biHeight > 0x7FFF)
        return BadHeaderText;

    if (header->biClrUsed == 0)
        header->biClrUsed = ColourCount;

    if (header->biSizeImage == 0)
        header->biSizeImage =
            ((((DWORD)header->biWidth * header->biBitCount + 31) & ~31UL) >> 3) * (DWORD)header->biHeight;

    /* SetDIBits reads whole rows from the block: uncompressed bits must cover them. (Run-length
     * pictures carry their own length in biSizeImage, and the whole of it is read.) */
    if (header->biCompression != BI_RLE8 && header->biCompression != BI_RLE4 &&
        header->biSizeImage < PixelBytesNeeded(header))
        return BadHeaderText;

    return 0;
}

int LoadNextBitmap(HWND hwnd)
{
    OFSTRUCT openBuffer;
    BITMAPFILEHEADER fileHeader;
    HFILE file;
    HGLOBAL resized;
    BYTE FAR* dib;
    LPBITMAPINFOHEADER header;
    LPCSTR failure;
    DWORD blockSize;
    int result;

    ChooseNextFile();

    /* No buffer was made at window creation: there is no room for any picture, which is what
     * the reallocation text tells the user. */
    if (DibBuffer == 0) {
        ReportLoadFailure(hwnd, ReallocFailedText);
        return 0;
    }

    file = OpenFile(CurrentFileName, &openBuffer, OF_READ);
    if (file == HFILE_ERROR) {
        ReportLoadFailure(hwnd, OpenFailedText);
        return 0;
    }

    dib = (BYTE FAR*)GlobalLock(DibBuffer);
    if (dib == NULL) {
        ReportLoadFailure(hwnd, ReallocFailedText);
        _lclose(file);
        return 0;
    }
    header = (LPBITMAPINFOHEADER)dib;

    if (_lread(file, &fileHeader, FILE_HEADER_SIZE) != FILE_HEADER_SIZE || fileHeader.bfType != BITMAP_TYPE)
        failure = NotBitmapText;
    else if (_lread(file, dib, INFO_HEADER_SIZE) != INFO_HEADER_SIZE)
        failure = ShortHeaderText;
    else
        failure = PrepareInfoHeader(header);
    if (failure != 0) {
        ReportLoadFailure(hwnd, failure);
        _lclose(file);
        GlobalUnlock(DibBuffer);
        return 0;
    }

    /* Header, colour table and bits in one block of exactly their size. A size past 4 GB
     * cannot be allocated at all. */
    blockSize = (DWORD)(WORD)(4 * ColourCount) + header->biSize;
    if (header->biSizeImage > 0xFFFFFFFFUL - blockSize)
        blockSize = 0;
    else
        blockSize += header->biSizeImage;
    GlobalUnlock(DibBuffer);
    resized = blockSize != 0 ? GlobalReAlloc(DibBuffer, blockSize, 0) : 0;
    if (resized == 0) {
        ReportLoadFailure(hwnd, ReallocFailedText);
        _lclose(file);
        return 0;
    }
    DibBuffer = resized;

    dib = (BYTE FAR*)GlobalLock(DibBuffer);
    if (dib == NULL) {
        ReportLoadFailure(hwnd, ReallocFailedText);
        _lclose(file);
        return 0;
    }
    header = (LPBITMAPINFOHEADER)dib;

    /* The colour table follows the whole information header. Newer files (108- and 124-byte
     * headers, which current tools write) keep more header after the 40 bytes read. */
    if (header->biSize != INFO_HEADER_SIZE)
        _llseek(file, (LONG)(FILE_HEADER_SIZE + header->biSize), 0);
    _lread(file, dib + header->biSize, (UINT)(4 * ColourCount));
    BitsOffset = (WORD)(header->biSize + 4 * ColourCount);

    if (fileHeader.bfOffBits != 0)
        _llseek(file, (LONG)fileHeader.bfOffBits, 0);

    result = ReadLarge(file, HugeStep(dib, BitsOffset), header->biSizeImage) == header->biSizeImage;

    _lclose(file);
    GlobalUnlock(DibBuffer);
    return result;
}

DWORD ReadLarge(HFILE file, void _huge* destination, DWORD count)
{
    DWORD remaining = count;
    void _huge* position = destination;

    while (remaining > (DWORD)READ_PIECE) {
        if (_lread(file, position, READ_PIECE) != READ_PIECE)
            return 0;
        remaining -= READ_PIECE;
        position = HugeStep(position, READ_PIECE);
    }
    if (_lread(file, position, (UINT)remaining) != (UINT)remaining)
        return 0;
    return count;
}

void ReportLoadFailure(HWND hwnd, LPCSTR format)
{
    HDC hdc;

    wsprintf(LoadMessage, format, (LPSTR)CurrentFileName);
    hdc = GetDC(hwnd);
    TextOut(hdc, 10, 10, LoadMessage, lstrlen(LoadMessage));
    StopSlideTimer(hwnd);
    ReleaseDC(hwnd, hdc);
}
