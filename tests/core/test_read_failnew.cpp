// A read whose allocation throws closes what it opened: the whole-file
// read, and a mapped read, also where no slot of the fault handler is free
// and it falls back to reading the file into memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "tests/WriteTestUtil.h"
#include "tests/dxf/FailingNew.h"

namespace fs = std::filesystem;

namespace {
std::atomic<bool> gFail{false};
}  // namespace

bool FailThisAllocation(size_t) { return gFail.load(); }

namespace {

size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.path().filename() != "." ? 1 : 0;
  return n;
}

class ReadFailNew : public qmtest::FolderTest {
 protected:
  ReadFailNew() : FolderTest("qm-readfailnew-") {}
};

TEST_F(ReadFailNew, AThrowingAllocationLeavesNoDescriptorOpen) {
  const fs::path file = dir / "a drawing with a name longer than any short string.jww";
  qmtest::Put(file, std::string(50000, 'x'));
  struct Case {
    const char* what;
    bool slotsTaken;  // every slot of the fault handler taken first
    bool mapped;
  };
  const Case cases[] = {
      {"the whole-file read", false, false},
      {"a mapped read", false, true},
      {"a mapped read with no slot free", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<qm::MappedFile>> held;
    if (c.slotsTaken)
      for (int i = 0; i < 64; ++i) {
        held.push_back(std::make_unique<qm::MappedFile>());
        ASSERT_TRUE(held.back()->open(file.string()));
      }
    const size_t before = OpenDescriptors();
    qm::MappedFile m;
    std::vector<uint8_t> bytes;
    const std::string path = file.string();
    gFail = true;
    bool threw = false;
    try {
      if (c.mapped) m.open(path);
      else qm::ReadFileBytes(path, bytes);
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    gFail = false;
    EXPECT_TRUE(threw);
    EXPECT_EQ(OpenDescriptors(), before);
  }
}

}  // namespace
