/*
 * Exercises file handles against real files on disk: opening, reading, writing, seeking, resizing
 * and closing, with the last error each failure leaves. The fixture gives each test a fresh
 * folder, and its helpers turn a short name into a wide path for CreateFileW or prepare a file
 * through the standard library. Within a test the order of steps matters, since the file position
 * carries over from one call to the next. The last test needs no folder and wraps the two ends of
 * a pipe instead.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "testing.h"
#include "win32.h"

#include "runtime/text/wide_string.h"

namespace {

namespace fs = std::filesystem;

WideString Wide(const std::string& utf8) {
  // UTF-16 never needs more units than UTF-8 needs bytes, so one call without a size query is
  // enough: the five bytes of "ä€" become two units. The extra unit keeps the buffer from being
  // empty.
  WideString wide(utf8.size() + 1, WTEXT('\0'));
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    wide.data(), static_cast<int>(wide.size()));
  // Failed or empty input gives 0 and so an empty string.
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

// A private folder for the test's files, removed afterwards.
class FileHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    m_folder = fs::temp_directory_path() /
               ("zr_kernel_file_" + std::to_string(random()) + "_" + std::to_string(random()));
    // create_directory returns false for a folder that already exists, so a name clash stops the
    // test before it could touch foreign files.
    ASSERT_TRUE(fs::create_directory(m_folder));
  }
  void TearDown() override {
    std::error_code ignored;
    // The overload with an error code does not throw for file system errors, so a failed removal
    // does not fail the test. It also clears files left by a test that stopped early.
    fs::remove_all(m_folder, ignored);
  }

  std::string PathOf(const std::string& name) const { return (m_folder / name).string(); }

  HANDLE Open(const std::string& name, DWORD access, DWORD creation) const {
    const WideString path = Wide(PathOf(name));
    // The wide string is a local that outlives the call, which keeps the pointer valid.
    return CreateFileW(path.c_str(), access, 0, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  void WriteText(const std::string& name, const std::string& text) const {
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before a test opens it.
    std::ofstream(PathOf(name), std::ios::binary) << text;
  }

  fs::path m_folder;
};

TEST_F(FileHandles, WriteSeekReadSizeAndCut) {
  HANDLE file = Open("round.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  // The nonzero start shows that the high part is written even when it is 0.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 11u);
  EXPECT_EQ(high, 0u);

  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
  char buffer[32] = {};
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(std::string(buffer, done), "hello world");
  // Reading at the end is a success with 0 bytes, not an error.
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr)) << "at the end";
  EXPECT_EQ(done, 0u);

  // The rows build on each other and on the 11 bytes written: 6, then 6 - 2 = 4, then 11 - 1 = 10,
  // then 11 + 5 = 16. A position past the end is allowed and does not yet grow the file.
  const struct {
    LONG distance;
    DWORD method;
    DWORD position;
  } seeks[] = {
      {6, FILE_BEGIN, 6},
      {-2, FILE_CURRENT, 4},
      {-1, FILE_END, 10},
      {5, FILE_END, 16},
  };
  for (const auto& s : seeks) {
    EXPECT_EQ(SetFilePointer(file, s.distance, nullptr, s.method), s.position) << s.distance;
  }
  SetLastError(0);
  // 16 - 20 would be -4. The refused seek must leave the position at 16, which the extension below
  // relies on.
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 16u) << "position kept";
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);

  // Extend to 16 bytes (zeros after the text), then cut at 5.
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 16u);
  EXPECT_EQ(SetFilePointer(file, 5, nullptr, FILE_BEGIN), 5u);
  ASSERT_TRUE(SetEndOfFile(file));
  EXPECT_EQ(GetFileSize(file, nullptr), 5u);

  // 64-bit positions go through the high part.
  LONG position_high = 1;
  // High part 1 and low part 16 make the position 4294967296 + 16. The call returns the low half
  // and hands the high half back through the pointer.
  EXPECT_EQ(SetFilePointer(file, 16, &position_high, FILE_BEGIN), 16u);
  EXPECT_EQ(position_high, 1);
  ASSERT_TRUE(SetEndOfFile(file));  // sparse: no disk space is used
  EXPECT_EQ(GetFileSize(file, &high), 16u);
  EXPECT_EQ(high, 1u);
  position_high = -1;
  // The two halves form one signed 64-bit distance, so -1 and -8 together mean -8. From the end at
  // 4294967296 + 16 that gives low part 8 and high part 1.
  EXPECT_EQ(SetFilePointer(file, -8, &position_high, FILE_END), 8u);
  EXPECT_EQ(position_high, 1);
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), INVALID_SET_FILE_POINTER)
      << "past 32 bits without a high part";
  EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileHandles, CreationDispositions) {
  // The existing files hold the three bytes "abc", so a size of 3 afterwards means the content was
  // kept and 0 that it was cut or newly created. CREATE_ALWAYS and OPEN_ALWAYS report
  // ERROR_ALREADY_EXISTS even though they succeed.
  const struct {
    bool exists;
    DWORD creation;
    bool opens;
    DWORD error;
    uintmax_t sizeAfter;  // when the file is there afterwards
  } cases[] = {
      {false, CREATE_NEW, true, ERROR_SUCCESS, 0},
      {true, CREATE_NEW, false, ERROR_FILE_EXISTS, 3},
      {false, CREATE_ALWAYS, true, ERROR_SUCCESS, 0},
      {true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
      {false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
      {true, OPEN_EXISTING, true, ERROR_SUCCESS, 3},
      {false, OPEN_ALWAYS, true, ERROR_SUCCESS, 0},
      {true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 3},
      {false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, 0},
      {true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, 0},
      {true, 0, false, ERROR_INVALID_PARAMETER, 3},
      {true, 6, false, ERROR_INVALID_PARAMETER, 3},
  };
  int index = 0;
  for (const auto& c : cases) {
    // A new name for each row keeps files of earlier rows from counting as existing.
    const std::string name = "case" + std::to_string(index++);
    if (c.exists) WriteText(name, "abc");
    // A value no row expects, so the ERROR_SUCCESS rows prove that a successful open clears the
    // last error.
    SetLastError(12345);
    HANDLE file = Open(name, GENERIC_READ | GENERIC_WRITE, c.creation);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << name;
    EXPECT_EQ(GetLastError(), c.error) << name;
    if (file != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(file));
    }
    if (fs::exists(PathOf(name))) {
      EXPECT_EQ(fs::file_size(PathOf(name)), c.sizeAfter) << name;
    }
  }
}

TEST_F(FileHandles, AccessAndPathErrors) {
  WriteText("data", "abc");
  char byte = 0;
  DWORD done = 0;
  HANDLE read_only = Open("data", GENERIC_READ, OPEN_EXISTING);
  ASSERT_NE(read_only, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WriteFile(read_only, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Changing the size needs write access just as writing does.
  EXPECT_FALSE(SetEndOfFile(read_only));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(read_only);
  HANDLE write_only = Open("data", GENERIC_WRITE, OPEN_EXISTING);
  ASSERT_NE(write_only, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ReadFile(write_only, &byte, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(write_only);

  // "data" is a regular file, so a path below it fails like one in a missing folder.
  // TRUNCATE_EXISTING is refused without GENERIC_WRITE, although the file exists.
  const struct {
    std::string name;
    DWORD access;
    DWORD creation;
    DWORD error;
  } cases[] = {
      {"", GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED},  // the folder itself
      {"missing/file", GENERIC_WRITE, CREATE_ALWAYS, ERROR_PATH_NOT_FOUND},
      {"data/below", GENERIC_READ, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
      {"data", GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Open(c.name, c.access, c.creation), INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  // Half of a surrogate pair has no valid UTF-8 form, so this path must be refused.
  const WCHAR lone_surrogate[] = {WTEXT('a'), 0xD800, 0};
  EXPECT_EQ(CreateFileW(lone_surrogate, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
}

TEST_F(FileHandles, WidePathBecomesUtf8) {
  HANDLE file = Open("\xC3\xA4\xE2\x82\xAC.txt", GENERIC_WRITE, CREATE_NEW);  // "ä€.txt"
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // The name went from UTF-8 to wide and back. Looking it up by its original bytes shows that
  // nothing changed on the way.
  EXPECT_TRUE(fs::exists(PathOf("\xC3\xA4\xE2\x82\xAC.txt")));
}

TEST_F(FileHandles, ShortWriteControlCutsOnlyTheNextWrite) {
  HANDLE file = Open("short.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  // The limit applies to one write: 3 bytes go out, then the full 8, which makes the size 11. The
  // short write still returns TRUE, so a caller has to compare the count.
  ZrTestShortNextWrite(3);
  EXPECT_TRUE(WriteFile(file, "abcdefgh", 8, &done, nullptr));
  EXPECT_EQ(done, 3u);
  EXPECT_TRUE(WriteFile(file, "abcdefgh", 8, &done, nullptr));
  EXPECT_EQ(done, 8u);
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);
  CloseHandle(file);
}

TEST_F(FileHandles, UnknownAndClosedHandlesAreRefused) {
  HANDLE closed = Open("closed", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CloseHandle(closed));
  // Opened right after the close so that it can take over the freed slot. The old value must still
  // differ, or it would reach the new file.
  HANDLE successor = Open("successor", GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
  ASSERT_NE(successor, INVALID_HANDLE_VALUE);
  EXPECT_NE(successor, closed) << "a reused slot gets a new generation";
  // A live memory handle is the wrong kind of handle, and the file calls must tell it apart.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
  const HANDLE refused[] = {nullptr, INVALID_HANDLE_VALUE, closed, reinterpret_cast<HANDLE>(0x1234),
                            block};
  char byte = 0;
  for (HANDLE h : refused) {
    // The failing read must set the count to 0, so that a caller ignoring the result does not use
    // a stale number.
    DWORD done = 99;
    SetLastError(0);
    EXPECT_FALSE(ReadFile(h, &byte, 1, &done, nullptr)) << h;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << h;
    EXPECT_EQ(done, 0u) << h;
    EXPECT_FALSE(WriteFile(h, &byte, 1, &done, nullptr)) << h;
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER) << h;
    EXPECT_EQ(GetFileSize(h, nullptr), INVALID_FILE_SIZE) << h;
    EXPECT_FALSE(SetEndOfFile(h)) << h;
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(h)) << h;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << h;
  }
  GlobalFree(block);
  CloseHandle(successor);
}

TEST(FileHandleFromDescriptor, WrapsAndClosesTheDescriptor) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  HANDLE writer = ZrHandleFromDescriptor(fds[1]);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(writer, "pipe", 4, &done, nullptr));
  EXPECT_EQ(done, 4u);
  EXPECT_TRUE(CloseHandle(writer));
  // Checked before anything else is opened, since a new descriptor could reuse the number.
  EXPECT_EQ(fcntl(fds[1], F_GETFD), -1) << "CloseHandle closed the descriptor";
  HANDLE reader = ZrHandleFromDescriptor(fds[0]);
  char buffer[8] = {};
  // The write end is already closed, so asking for 8 bytes cannot wait for more than the 4 in the
  // pipe.
  EXPECT_TRUE(ReadFile(reader, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "pipe");
  EXPECT_TRUE(CloseHandle(reader));
  EXPECT_EQ(ZrHandleFromDescriptor(-1), INVALID_HANDLE_VALUE);
  EXPECT_EQ(ZrHandleFromDescriptor(fds[0]), INVALID_HANDLE_VALUE) << "already closed";
}

}  // namespace
