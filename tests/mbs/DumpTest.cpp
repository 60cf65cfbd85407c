// The JSON walk behind mbs-dump, and the tool's exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Images.h"
#include "mbs-dump/MbsJson.h"
#include "mbs-samples/Samples.h"
#include "virelon/io/mbs/Typedefs.h"

using namespace mbs;
using namespace mbstest;

namespace {

using Root = std::shared_ptr<MbsObject>;

// Reads the bytes with the test schema and returns the whole JSON text. Tests search it for
// fragments, so they do not depend on the parts they leave out.
std::string json(const std::vector<uint8_t>& bytes, bool stored = false, tools::JsonLimits limits = {}) {
  MbsReader r(TestTypedefs::get(), stored, true);
  r.readData(bytes);
  std::ostringstream out;
  tools::writeImageJson(r, out, limits);
  return out.str();
}

TEST(Dump, ShowsWhatTheWriterWrote) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto child = std::make_shared<TestChild>(w);
    child->allocateNew();
    child->setFlag(true);
    child->setCount(7);
    child->setRatio(2.0);
    child->setLabel("say \"hi\"\n");
    // Room for two integers but only one written; the other reads as 0, hence [1,0] in the output.
    child->createItems(2).writeInt(1);
    child->setValue(Root(child));  // refers to itself
    child->setExtra(-1);
    return MbsDynamic{Root(child)};
  });
  const std::string text = json(bytes);
  // The fragment ends right after $cycle because what follows depends on where the record was
  // placed. The child's value leads back to the child itself, so the walk must stop there.
  EXPECT_NE(text.find(R"("root":{"$type":"TestChild","flag":true,"count":7,"ratio":2.0,"label":"say \"hi\"\n",)"
                      R"("items":[1,0],"value":{"$cycle":)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("extra":-1})"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("header":{"version":1,"typeTableHash":32343,)"), std::string::npos) << text;
}

TEST(Dump, BoundedOnDeepAndWideImages) {
  auto bytes = image([](tools::MbsWriter& w) {
    auto loop = std::make_shared<MbsDynamicList>(w);
    loop->allocateNew(3);
    // All three elements refer to the list that holds them; a walk without a cycle check would
    // branch three ways at each level and never end.
    for (int i = 0; i < 3; ++i) loop->writeObject(Root(loop));
    return MbsDynamic{Root(loop)};
  });
  EXPECT_NE(json(bytes).find("$cycle"), std::string::npos);
  tools::JsonLimits tight{4, 10};
  const std::string limited = json(image([](tools::MbsWriter& w) {
                                     auto ints = std::make_shared<MbsIntList>(w);
                                     ints->allocateNew(100);
                                     return MbsDynamic{Root(ints)};
                                   }),
                                   false, tight);
  EXPECT_NE(limited.find("$limit"), std::string::npos);
  // The count belongs to the latest walk, so this must follow the limited call. The list has 100
  // elements, yet the walk may exceed its limit of 10 by no more than two.
  EXPECT_LE(tools::lastWalkValueCount(), 12);
}

TEST(Dump, NonUtf8BytesStayValidJson) {
  const std::string text = json(image([](tools::MbsWriter&) { return MbsDynamic{std::string("a\xFF\x01")}; }));
  EXPECT_NE(text.find(R"("root":"a\u00ff\u0001")"), std::string::npos) << text;
}

// Runs the built mbs-dump on `bytes`; returns its exit code and fills `out` and `err`.
int runDump(const std::vector<uint8_t>& bytes, std::string& out, std::string& err) {
  // The process id keeps test processes that run at the same time out of each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("mbs-dump-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "in.mbs";
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the tool opens the file.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
  const std::string command = std::string(MBS_DUMP_PATH) + " " + file.string() + " >" + (dir / "out").string() +
                              " 2>" + (dir / "err").string();
  const int status = std::system(command.c_str());
  const auto slurp = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  out = slurp(dir / "out");
  err = slurp(dir / "err");
  // Both outputs have been read into strings by now; the directory can go.
  std::filesystem::remove_all(dir);
  // std::system returns a packed wait status, from which this macro takes the exit code.
  return WEXITSTATUS(status);
}

TEST(Dump, ToolExitCodes) {
  const auto example = tools::makeExampleImage(virelon::io::mbs::Typedefs::get(), false);
  std::string out, err;
  ASSERT_EQ(runDump(example, out, err), 0) << err;
  EXPECT_NE(out.find(R"("Death Counter")"), std::string::npos);
  EXPECT_NE(out.find(R"({"$type":"MbsFieldInfo","name":"x","type":"float","fieldAddress":0})"), std::string::npos);

  // Every truncation of the example fails with the reader's message (nothing at all is named
  // empty); none crashes.
  for (size_t length : {size_t{0}, size_t{10}, size_t{30}, example.size() / 2, example.size() - 1}) {
    // The cuts run from nothing at all to one missing byte, so even an image short of its last
    // byte has to be refused.
    std::vector<uint8_t> cut(example.begin(), example.begin() + static_cast<long>(length));
    EXPECT_EQ(runDump(cut, out, err), 1) << length;
    // The tool puts the file's path before the message, so the search begins at the path's last
    // part and ignores the temporary directory.
    EXPECT_NE(err.find(length == 0 ? "/in.mbs: an empty file" : "/in.mbs: Can't read mbs.", 0), std::string::npos)
        << length << ": " << err;
    // A failed run must print no partial JSON, so that a caller reading standard output never
    // takes half a dump for a whole one.
    EXPECT_TRUE(out.empty()) << length;
  }
}

}  // namespace
