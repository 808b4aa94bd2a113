// Release of storage media handed over by data objects.
#include "gdi.h"
#include "ole.h"

// Frees what a medium holds according to its tymed. Handles and file names are left alone when
// pUnkForRelease is set, as its Release then stands for freeing them, whereas streams and storages
// are released in both cases.
ZR_PLATFORM_API void ReleaseStgMedium(STGMEDIUM* medium) {
  if (medium == nullptr) return;
  switch (medium->tymed) {
    case TYMED_HGLOBAL:
      if (medium->pUnkForRelease == nullptr && medium->hGlobal != nullptr) {
        GlobalFree(medium->hGlobal);
      }
      break;
    case TYMED_ISTREAM:
      if (medium->pstm != nullptr) medium->pstm->Release();
      break;
    case TYMED_ISTORAGE:
      // Every storage is an IUnknown at the start of its object.
      if (medium->pstg != nullptr) reinterpret_cast<IUnknown*>(medium->pstg)->Release();
      break;
    case TYMED_MFPICT:
      if (medium->pUnkForRelease == nullptr && medium->hMetaFilePict != nullptr) {
        // A block too small for a METAFILEPICT is freed without being read; otherwise the metafile
        // goes first, since its handle is stored inside the block.
        if (GlobalSize(medium->hMetaFilePict) >= sizeof(METAFILEPICT)) {
          auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium->hMetaFilePict));
          if (picture != nullptr) {
            DeleteMetaFile(picture->hMF);
            GlobalUnlock(medium->hMetaFilePict);
          }
        }
        GlobalFree(medium->hMetaFilePict);
      }
      break;
    case TYMED_FILE:
      if (medium->pUnkForRelease == nullptr) CoTaskMemFree(medium->lpszFileName);
      break;
    default:
      break;
  }
  if (medium->pUnkForRelease != nullptr) medium->pUnkForRelease->Release();
  // After this a second call finds nothing to release.
  medium->tymed = TYMED_NULL;
  medium->hGlobal = nullptr;
  medium->pUnkForRelease = nullptr;
}
