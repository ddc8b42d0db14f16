/*
 * Checks the program file's embedded resources and version record without running it.
 * ExecutableResources maps the file as a data image in SetUp and frees it in TearDown. Its helpers
 * find a resource by type and id or list every id of a type. The icon test reads the group
 * directory through byte-packed structures that match its stored layout. VersionRecord loads the
 * whole version block once per test and looks values up by path inside that buffer, so the
 * returned pointers stay valid only while data_ lives.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The program file mapped as data: its resources, none of its code.
class ExecutableResources : public ::testing::Test {
 protected:
  // Mapping as a data file lets resources be read while none of the program's code is loaded or
  // run.
  void SetUp() override {
    module_ = LoadLibraryExW(PROGRAM_FILE, nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module_, nullptr) << "error " << GetLastError();
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }

  // Returns a copy of a resource's bytes, or an empty string when it is not found, so a missing
  // resource looks the same as an empty one.
  std::string resource(const wchar_t* type, const wchar_t* name) const {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* data = static_cast<const char*>(LockResource(loaded));
    // The size comes from SizeofResource, not from a terminator, so embedded zero bytes are kept.
    return std::string(data, SizeofResource(module_, found));
  }

  // Lists the ids of every resource of the type, in enumeration order.
  std::vector<ULONG_PTR> ids_of(const wchar_t* type) const {
    std::vector<ULONG_PTR> ids;
    EnumResourceNamesW(
        module_, type,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL {
          reinterpret_cast<std::vector<ULONG_PTR>*>(list)->push_back(
              reinterpret_cast<ULONG_PTR>(name));  // ids only: names are never used here
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ids));
    return ids;
  }

  HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// Packing to two bytes keeps the fields at their stored offsets, making the header 6 bytes.
struct IconGroupHeader {
  WORD reserved;
  WORD type;
  WORD count;
};
// One directory entry per image, 14 bytes when packed; id names the icon resource holding that
// image.
struct IconGroupEntry {
  BYTE width;  // 0 means 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ExecutableResources, IconGroupHoldsSixPngImages) {
  // Exactly one icon group must exist, with id 32512.
  ASSERT_EQ(ids_of(RT_GROUP_ICON), std::vector<ULONG_PTR>{32512});
  const std::string group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(32512));
  ASSERT_GE(group.size(), sizeof(IconGroupHeader));
  IconGroupHeader header;
  // memcpy avoids relying on the alignment of the string's buffer.
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  ASSERT_EQ(header.count, 6);
  // The header and six entries take 6 + 6 × 14 = 90 bytes, with nothing after them.
  ASSERT_EQ(group.size(), sizeof header + 6 * sizeof(IconGroupEntry));
  const int sizes[] = {16, 24, 32, 48, 64, 256};
  for (int i = 0; i < 6; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    // A zero width or height byte encodes 256, so the largest image compares correctly.
    EXPECT_EQ(entry.width == 0 ? 256 : entry.width, sizes[i]);
    EXPECT_EQ(entry.height == 0 ? 256 : entry.height, sizes[i]);
    EXPECT_EQ(entry.bit_count, 32);
    const std::string image = resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    // Each entry's declared byte count must match the real size of the icon resource it names.
    EXPECT_EQ(image.size(), entry.bytes);
    // Each image must begin with the eight-byte PNG signature; the failure message names the size.
    EXPECT_EQ(image.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << sizes[i] << " px";
  }
}

TEST_F(ExecutableResources, ManifestDeclaresOnlyCommonControlsSix) {
  // There must be one manifest, id 1, whose bytes equal the manifest source file exactly.
  ASSERT_EQ(ids_of(RT_MANIFEST), std::vector<ULONG_PTR>{1});
  std::ifstream file(MANIFEST_FILE, std::ios::binary);
  const std::string expected{std::istreambuf_iterator<char>(file), {}};
  // An empty expectation would mean the source file couldn't be read.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(resource(RT_MANIFEST, MAKEINTRESOURCEW(1)), expected);
}

class VersionRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    DWORD ignored = 0;
    // The API requires the second argument, but its value is not used here.
    const DWORD size = GetFileVersionInfoSizeW(PROGRAM_FILE, &ignored);
    ASSERT_GT(size, 0u);
    data_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(PROGRAM_FILE, 0, size, data_.data()));
  }
  template <typename T>
  const T* value(const std::wstring& path, UINT* length = nullptr) {
    void* found = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(data_.data(), path.c_str(), &found, &size)) return nullptr;
    if (length) *length = size;
    return static_cast<const T*>(found);
  }
  std::vector<std::uint8_t> data_;
};

TEST_F(VersionRecord, FixedPart) {
  // The root path selects the fixed-size part of the record.
  const auto* fixed = value<VS_FIXEDFILEINFO>(L"\\");
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  // Each MS or LS field holds two 16-bit parts, high first, so the file version pair reads
  // 1.0.1.0.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);  // 1.0
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00010000u);  // .1.0
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00010000u);
  // No flag that the mask marks as valid may be set.
  EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionRecord, OneNeutralUnicodeTranslation) {
  UINT length = 0;
  const auto* translation = value<WORD>(L"\\VarFileInfo\\Translation", &length);
  ASSERT_NE(translation, nullptr);
  // Four bytes hold one pair of WORDs: a language and a code page.
  ASSERT_EQ(length, 4u);
  EXPECT_EQ(translation[0], 0x0000);
  // Language 0 is neutral; code page 0x04B0 is 1200, Unicode.
  EXPECT_EQ(translation[1], 0x04B0);
}

TEST_F(VersionRecord, Texts) {
  const std::pair<const wchar_t*, const wchar_t*> expected[] = {
      {L"FileVersion", L"1.0.1"},       {L"ProductVersion", L"1.0.1"},
      {L"ProductName", L"ZENTARIO AI"}, {L"FileDescription", L"ZENTARIO AI"},
      {L"CompanyName", L"zentario"},
  };
  for (const auto& [name, text] : expected) {
    // The string table is addressed by the same pair, written as eight hex digits: 0000 then 04b0.
    const auto* found = value<wchar_t>(std::wstring(L"\\StringFileInfo\\000004b0\\") + name);
    ASSERT_NE(found, nullptr) << "missing";
    EXPECT_STREQ(found, text);
  }
  const auto* copyright = value<wchar_t>(L"\\StringFileInfo\\000004b0\\LegalCopyright");
  ASSERT_NE(copyright, nullptr);
  EXPECT_NE(std::wstring(copyright).find(L"2026"), std::wstring::npos);
}

}  // namespace
