// The ini document over arbitrary text: parsing, reading, editing and writing back. A value set
// must read back as it was set (line breaks become blanks), also after a write and a new parse.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ini/ini_document.h"
#include "platform/ini/ini_number.h"

namespace {

// A section or key name the way the program writes them: letters, digits and underscores.
std::string Name(FuzzedDataProvider& input) {
  std::string name = input.ConsumeRandomLengthString(12);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    c = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"[byte % 63];
  }
  return name.empty() ? std::string("k") : name;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  FuzzedDataProvider input(data, size);
  const std::string section = Name(input);
  const std::string key = Name(input);
  const std::string value = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  using vocilex::ini::IniDocument;
  IniDocument document = IniDocument::Parse(text);
  for (const std::string& name : document.Keys(section)) {
    if (auto read = document.Get(section, name)) {
      (void)vocilex::ini::ParseInt(*read);
      (void)vocilex::ini::ParseUnsigned(*read);
      (void)vocilex::ini::ParseFloat(*read);
    }
  }

  std::string expected = value;
  for (char& c : expected) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  document.Set(section, key, value);
  Require(document.Get(section, key) == expected);
  IniDocument reread = IniDocument::Parse(document.Serialize());
  Require(reread.Get(section, key) == expected);

  reread.DeleteSection(section);
  Require(!reread.HasSection(section));
  return 0;
}
