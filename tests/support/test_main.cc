// The main of every test program. The tests run on a thread whose COM is
// initialised, as a host's thread is when it calls the converter: the
// system's services create no object on a thread without it.
#include <gtest/gtest.h>

#include "ole.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const HRESULT com = CoInitialize(nullptr);
  const int result = RUN_ALL_TESTS();
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}
