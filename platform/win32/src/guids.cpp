/*
 * Defines the interface and class identifiers the program links against and formats a GUID as
 * text. StringFromGUID2 writes the registry form, with braces, uppercase hexadecimal digits and
 * dashes, into a wide buffer.
 */
#include <windows.h>
#include <ocidl.h>

const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const CLSID CLSID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Needs room for 39 characters including the terminator; a null or smaller buffer gives 0 and
// nothing is written. On success it returns 39, terminator included.
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  constexpr int length = 39;  // braces, 32 digits, 4 dashes and the zero
  if (!lpsz || cchMax < length) return 0;
  static const char digits[] = "0123456789ABCDEF";
  int at = 0;
  // Writes count hexadecimal digits of value, most significant first: a Data2 of 0x1A with count 4
  // gives "001A".
  auto put = [&](unsigned long long value, int count) {
    for (int i = count - 1; i >= 0; --i) lpsz[at++] = OLECHAR(digits[(value >> (4 * i)) & 0xF]);
  };
  lpsz[at++] = u'{';
  put(rguid.Data1, 8);
  lpsz[at++] = u'-';
  put(rguid.Data2, 4);
  lpsz[at++] = u'-';
  put(rguid.Data3, 4);
  lpsz[at++] = u'-';
  // The first two bytes of Data4 form the fourth group, the other six the last one.
  put(rguid.Data4[0], 2);
  put(rguid.Data4[1], 2);
  lpsz[at++] = u'-';
  for (int i = 2; i < 8; ++i) put(rguid.Data4[i], 2);
  lpsz[at++] = u'}';
  lpsz[at++] = u'\0';
  return at;
}

const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IConnectionPoint = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPointContainer = {0xB196B284, 0xBAB4, 0x101A,
                                           {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
