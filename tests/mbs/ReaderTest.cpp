// The reader: header checks, primitive reads, strings, refusals and damaged images.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Images.h"

using namespace mbs;
using namespace mbstest;

namespace {

// Fills a bare 24-byte header: version at byte 0, schema tag at 4, type table address at 8. Bytes
// 12 to 23 stay zero, so it suits cases that go no further than the header checks.
std::vector<uint8_t> header(int32_t version, int32_t hash, int32_t typeTable = 0) {
  std::vector<uint8_t> bytes(24, 0);
  tools::MbsWriter::putInt(bytes, 0, version);
  tools::MbsWriter::putInt(bytes, 4, hash);
  tools::MbsWriter::putInt(bytes, 8, typeTable);
  return bytes;
}

// The value the callback returns becomes the image's root, here the integer 5 that the tests read
// back.
std::vector<uint8_t> valid() {
  return image([](tools::MbsWriter&) { return MbsDynamic{int32_t{5}}; });
}

// Takes its own copy, so the caller's image keeps its full length. A size above the current one
// would pad with zeros instead of cutting.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// Asks a reader for the address instead of fixing a number, so the expected messages follow the
// layout the writer chose. The bytes must pass the header checks, or readData throws here.
int32_t stringTableOf(const std::vector<uint8_t>& bytes) {
  MbsReader probe = reader();
  probe.readData(bytes);
  return probe.getHeader().getStringTablePointer();
}

TEST(Reader, HeaderChecks) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;
  };
  // The rows follow the order of the checks: version, then tag, then length. An image wrong in two
  // ways reports the earlier one, so header(2, 0) gives the version error although its tag is
  // wrong too. An empty expected error means readData must not throw.
  const Case cases[] = {
      {"empty file reads version 0", {}, kWrongVersion},
      {"version is checked before the tag", header(2, 0), kWrongVersion},
      {"version 1 with tag 0", header(1, 0), kWrongTypedef},
      {"version 1 with another schema's tag", header(1, kTestHash + 1), kWrongTypedef},
      {"valid", valid(), ""},
      // A right header on a file cut short says so, with the file's size and where its table was.
      {"cut short", cut(valid(), 24),
       "Can't read mbs. The file is cut short: it holds 24 bytes, and its string table starts at " +
           std::to_string(stringTableOf(valid())) + "."},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so that hasData below can't be true because of an earlier image.
    MbsReader r = reader();
    EXPECT_EQ(errorOf([&] { r.readData(c.bytes); }), c.error) << c.name;
    EXPECT_TRUE(r.hasData()) << c.name;  // the image stays installed after a failure
  }
  MbsReader r = reader();
  r.readData(valid());
  EXPECT_EQ(std::get<int32_t>(r.getRoot()), 5);
}

// canRead returns its verdict instead of throwing, and unlike readData it lets the last failing
// check win. With no bytes the header, version and tag checks all fail, and the message is the
// tag's.
TEST(Reader, CanRead) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool storedTypes;
    std::optional<std::string> expected;
  };
  std::vector<uint8_t> shortPrefix = header(1, kTestHash);
  // Ten bytes keep the version and the tag whole (bytes 0 to 7) and cut into the type table
  // address, so the missing header is the one thing left to report.
  shortPrefix.resize(10);
  const Case cases[] = {
      // Later failing checks replace earlier messages: zero bytes read version 0 and tag 0.
      {"0 bytes", {}, false, "Mismatched typetable"},
      {"0 bytes, stored types wanted", {}, true, "Missing required type information"},
      {"version 7 with the right tag", header(7, kTestHash), false, "Mismatched version -- 7"},
      {"a short but otherwise right header", shortPrefix, false, "Missing header"},
      {"valid", valid(), false, std::nullopt},
      {"valid without a stored type table", valid(), true, "Missing required type information"},
      {"valid with a stored type table", header(1, kTestHash, 99), true, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(reader(c.storedTypes).canRead(std::span(c.bytes)), c.expected) << c.name;
  // A null argument stops at the header check, while the empty span above goes on to the later
  // checks and ends with their message.
  EXPECT_EQ(reader().canRead(nullptr), "Missing header");

  // Checking another image leaves the reader's own image in place.
  MbsReader r = reader();
  r.readData(valid());
  // Version 3 and tag 0 are both wrong here; the tag message replaces the version message.
  EXPECT_EQ(r.canRead(header(3, 0)), "Mismatched typetable");
  EXPECT_TRUE(r.hasData());
  EXPECT_EQ(std::get<int32_t>(r.getRoot()), 5);
}

TEST(Reader, CanReadFile) {
  // The process id keeps test processes running at the same time from sharing one file.
  const auto path = std::filesystem::temp_directory_path() / ("mbs-canread-" + std::to_string(::getpid()) + ".mbs");
  {
    const auto bytes = valid();
    // Twenty bytes hold the right version and tag but not the full 24-byte header. The unnamed
    // stream is destroyed at the end of the statement, which flushes and closes the file before it
    // is checked.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 20);
  }
  EXPECT_EQ(reader().canReadFile(path), "Missing header");
  {
    const auto bytes = valid();
    // Opening the stream for output truncates, so the whole image replaces the 20 bytes written
    // before.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  }
  EXPECT_EQ(reader().canReadFile(path), std::nullopt);
  std::filesystem::remove(path);
  // A file that can't be opened is an exception, not one of the returned messages.
  EXPECT_THROW(reader().canReadFile(path), MbsError);
}

TEST(Reader, PrimitiveReadsPastEitherEndReadZeros) {
  std::vector<uint8_t> bytes = valid();
  // Taken before the two extra bytes go on, so `size` is the address of 0x12 and size + 2 is the
  // first address past the end.
  const auto size = static_cast<int32_t>(bytes.size());
  bytes.push_back(0x12);
  bytes.push_back(0x34);
  MbsReader r = reader();
  r.readData(bytes);
  // Integers are big-endian and each missing byte counts as zero: 12 34 followed by two absent
  // bytes gives 0x12340000.
  EXPECT_EQ(static_cast<uint32_t>(r.readInt(size)), 0x12340000u);
  EXPECT_EQ(r.readInt(size + 2), 0);
  EXPECT_FALSE(r.readBool(size + 2));
  EXPECT_TRUE(r.readBool(size));
  EXPECT_EQ(r.readFloat(size + 100), 0.0);
  EXPECT_EQ(r.readInt(-4), 0);
  // The two bytes before the start read as zero and the first two of the image become the low half
  // of the result.
  EXPECT_EQ(r.readInt(-2), 0x00000000 | (int32_t{bytes[0]} << 8) | bytes[1]);  // trailing bytes are in the file
  // Adding 3 to this address overflows int32_t, so the bounds check must not depend on that sum
  // staying in range.
  EXPECT_EQ(r.readInt(INT32_MAX), 0);
  EXPECT_EQ(r.readInt(INT32_MIN), 0);
  EXPECT_FALSE(r.readBool(-1));
}

TEST(Reader, FloatsAreSinglePrecisionReadAsDouble) {
  MbsReader r = reader();
  r.readData(image([](tools::MbsWriter&) { return MbsDynamic{0.1}; }));
  // 0.1 has no exact binary form, so narrowing to float changes it. The result equals 0.1f widened
  // again, not the double 0.1.
  EXPECT_EQ(std::get<double>(r.getRoot()), static_cast<double>(0.1f));
}

// An image whose root is a string list of `texts`; returns it and the address of each string.
std::vector<uint8_t> stringsImage(std::vector<std::string> texts) {
  return image([&](tools::MbsWriter& w) {
    auto list = std::make_shared<MbsStringList>(w);
    // The length is fixed before the first write; each writeString then fills one element and
    // moves the cursor to the next.
    list->allocateNew(static_cast<int32_t>(texts.size()));
    for (const auto& t : texts) list->writeString(t);
    return MbsDynamic{std::shared_ptr<MbsObject>(list)};
  });
}

// Makes the last string of a strings image claim more bytes than the image has.
void stretchLastString(std::vector<uint8_t>& bytes, int32_t extra) {
  // A lazy reader is enough, because only the string table's integers are needed and no text is
  // decoded.
  MbsReader probe = reader(false, false);
  probe.readData(bytes);
  const int32_t table = probe.getHeader().getStringTablePointer();
  const int32_t count = probe.readInt(table);
  // The table is a count followed by one 4-byte address per string, so the last address sits at
  // table + 4 * count. With three strings that is table + 12.
  const int32_t last = probe.readInt(table + 4 * count);
  // A string block starts with its length. Only that number changes; the text and the size of the
  // image stay as they were.
  tools::MbsWriter::putInt(bytes, static_cast<size_t>(last), probe.readInt(last) + extra);
}

TEST(Reader, StringsLazyAndEager) {
  auto bytes = stringsImage({"", "Restart", "Temple \xC3\xA9"});
  {
    MbsReader lazy = reader(false, false);
    lazy.readData(bytes);
    auto list = dynamicAs<MbsStringList>(lazy.getRoot());
    ASSERT_EQ(list->length(), 3);
    EXPECT_EQ(list->readString(), "");
    const std::string_view first = list->readString();
    EXPECT_EQ(first, "Restart");
    EXPECT_EQ(list->readString(), "Temple \xC3\xA9");  // bytes unchanged
    // Setting the same address again rewinds the cursor to the first element.
    list->setAddress(list->getAddress());
    list->readString();
    EXPECT_EQ(list->readString().data(), first.data());  // decoded once, the same text again
  }

  // The last string runs past the end: a lazy reader accepts the image and fails on each read
  // of that string; an eager one refuses the image.
  stretchLastString(bytes, 1000);
  MbsReader lazy = reader(false, false);
  ASSERT_NO_THROW(lazy.readData(bytes));
  auto list = dynamicAs<MbsStringList>(lazy.getRoot());
  list->readString();
  EXPECT_EQ(list->readString(), "Restart");
  // After two reads the cursor stands on the third element, the damaged one. Keeping its address
  // lets the same string be read twice, to show that a failed read is not remembered as a success.
  const int32_t lastAt = list->elementAddress;
  EXPECT_NE(errorOf([&] { lazy.readString(lastAt); }).find("Corrupt data"), std::string::npos);
  EXPECT_NE(errorOf([&] { lazy.readString(lastAt); }).find("Corrupt data"), std::string::npos);

  MbsReader eager = reader(false, true);
  EXPECT_NE(errorOf([&] { eager.readData(bytes); }).find("Corrupt data"), std::string::npos);

  auto negative = stringsImage({"ok", "x"});
  // Taking 100 from the short length of "x" makes it negative, which must be refused just like one
  // that is too long.
  stretchLastString(negative, -100);
  MbsReader r = reader(false, true);
  EXPECT_THROW(r.readData(negative), MbsError);
}

TEST(Reader, RefusesEveryWriteAndAllocation) {
  MbsReader r = reader();
  r.readData(image([](tools::MbsWriter& w) {
    auto list = std::make_shared<MbsIntList>(w);
    list->allocateNew(2);
    list->writeInt(1);
    list->writeInt(2);
    return MbsDynamic{std::shared_ptr<MbsObject>(list)};
  }));
  // One closure for each way of writing, including those that go through the header and the
  // dynamic helper. Address 16 is the header's root field.
  const std::vector<std::function<void()>> writes = {
      [&] { r.writeInt(0, 1); },
      [&] { r.writeBool(0, true); },
      [&] { r.writeFloat(0, 1.0); },
      [&] { r.writeString(0, ""); },
      [&] { r.writeTypecode(0, MbsTypes::INTEGER); },
      [&] { r.getHeader().setVersion(2); },
      [&] { r.getHeader().setRoot(std::monostate{}); },
      [&] { MbsDynamicHelper::writeDynamic(r, 16, int32_t{1}); },
  };
  for (size_t i = 0; i < writes.size(); ++i) EXPECT_EQ(errorOf(writes[i]), kCantWrite) << i;
  // The refused setVersion(2) must leave the stored version alone.
  EXPECT_EQ(r.getHeader().getVersion(), 1);

  EXPECT_EQ(errorOf([&] { r.allocate(8); }), kCantAllocate);
  EXPECT_EQ(errorOf([&] { r.getHeader().allocateNew(); }), kCantAllocate);
  EXPECT_EQ(r.getHeader().getAddress(), 0);

  auto list = dynamicAs<MbsIntList>(r.getRoot());
  // Lists refuse allocation with a message of their own, different from the one for allocate and
  // for the header.
  EXPECT_EQ(errorOf([&] { list->allocateNew(3); }), kCantAllocateList);
  EXPECT_EQ(errorOf([&] { list->writeInt(9); }), kCantWrite);
  EXPECT_EQ(list->readInt(), 1);  // the refused write did not move the cursor
}

// Damaged images: every index, extent and count that does not fit raises one reader error
// naming an address, never an out-of-bounds read or a huge allocation.
TEST(Reader, DamagedImagesRaiseOneCorruptDataError) {
  struct Layout {
    std::vector<uint8_t> bytes;
    int32_t list = 0;    // the root list block
    int32_t record = 0;  // a TestRecord
  };
  const auto build = [] {
    // Declared before the image is built, because the callback stores the block addresses in it.
    // Those writer addresses then serve as byte offsets into the finished image.
    Layout layout;
    layout.bytes = image([&](tools::MbsWriter& w) {
      auto record = std::make_shared<TestRecord>(w);
      record->allocateNew();
      record->setLabel("label");
      record->createItems(2);
      layout.record = record->getAddress();
      auto list = std::make_shared<MbsDynamicList>(w);
      list->allocateNew(1);
      list->writeObject(std::shared_ptr<MbsObject>(record));
      layout.list = list->getAddress();
      return MbsDynamic{std::shared_ptr<MbsObject>(list)};
    });
    return layout;
  };
  // Reads the root, the list, the record, its label and its integers. A lazy reader meets some
  // kinds of damage only when the value is read, so readData alone would not show them.
  const auto walk = [](MbsReader& r) {
    auto list = dynamicAs<MbsDynamicList>(r.getRoot());
    for (int32_t i = 0; i < list->length(); ++i) {
      auto record = dynamicAs<TestRecord>(list->readObject());
      record->getLabel();
      MbsIntList& items = record->getItems();
      for (int32_t j = 0; j < items.length(); ++j) items.readInt();
    }
  };
  struct Case {
    const char* name;
    std::function<void(Layout&)> damage;
  };
  // The field pointers are null until the type is initialized, so this must come before the two
  // offsets are taken.
  TestRecord::initializeType();
  const int32_t labelAt = TestRecord::label->getAddress();
  const int32_t itemsAt = TestRecord::items->getAddress();
  // A list block holds its length at +0, its element type code at +4 and its first element at +8.
  // The length 0x10000000 is chosen against 8-byte dynamics: the product is 0x80000000, one more
  // than int32_t can hold, so an extent computed in 32 bits would wrap.
  const Case cases[] = {
      {"string count far beyond the image",
       [](Layout& l) {
         MbsReader probe = reader(false, false);
         probe.readData(l.bytes);
         tools::MbsWriter::putInt(l.bytes, static_cast<size_t>(probe.getHeader().getStringTablePointer()), 0x7FFFFFFF);
       }},
      {"negative string count",
       [](Layout& l) {
         MbsReader probe = reader(false, false);
         probe.readData(l.bytes);
         tools::MbsWriter::putInt(l.bytes, static_cast<size_t>(probe.getHeader().getStringTablePointer()), -3);
       }},
      {"string index outside the table", [&](Layout& l) { tools::MbsWriter::putInt(l.bytes, l.record + labelAt, 77); }},
      {"negative string index", [&](Layout& l) { tools::MbsWriter::putInt(l.bytes, l.record + labelAt, -1); }},
      {"root type code outside the table", [](Layout& l) { tools::MbsWriter::putInt(l.bytes, 16, 999); }},
      {"negative type code in a list element", [](Layout& l) { tools::MbsWriter::putInt(l.bytes, l.list + 8, -5); }},
      {"list element type code outside the table", [](Layout& l) { tools::MbsWriter::putInt(l.bytes, l.list + 4, 55); }},
      {"list length beyond the image", [](Layout& l) { tools::MbsWriter::putInt(l.bytes, l.list, 0x10000000); }},
      {"negative list length", [](Layout& l) { tools::MbsWriter::putInt(l.bytes, l.list, -1); }},
      {"record's list length beyond the image",
       [&](Layout& l) {
         // The record's field holds the address of the list block, so the probe follows it to
         // reach the length at the start of that block.
         MbsReader probe = reader();
         probe.readData(l.bytes);
         tools::MbsWriter::putInt(l.bytes, static_cast<size_t>(probe.readInt(l.record + itemsAt)), 1 << 24);
       }},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so that damage does not add up from one case to the next.
    Layout layout = build();
    {
      // The undamaged image must pass the same walk first; otherwise an error below could come
      // from the layout and not from the damage.
      MbsReader intact = reader();
      intact.readData(layout.bytes);
      ASSERT_NO_THROW(walk(intact)) << c.name;
    }
    c.damage(layout);
    for (bool eager : {true, false}) {
      MbsReader r = reader(false, eager);
      // An eager reader may fail in readData and a lazy one in the walk, so both calls are covered
      // by one errorOf.
      const std::string error = errorOf([&] {
        r.readData(layout.bytes);
        walk(r);
      });
      // rfind with position 0 can match only at the start, which makes this a prefix test. If
      // nothing was thrown the text is empty and the test fails.
      EXPECT_EQ(error.rfind("Can't read mbs. Corrupt data at ", 0), 0u) << c.name << " -> " << error;
    }
  }
}

}  // namespace
