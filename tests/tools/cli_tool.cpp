// A tool made from the shared command-line helper alone, as a new tool
// starts: it prints more lines than a pipe holds, then ends.
#include "tools/ToolCli.h"

namespace {
const qmtool::Cli kCli("clitool", "usage: clitool\n");
}  // namespace

int main(int argc, char** argv) {
  qmtool::EndUncaughtFailures("clitool", nullptr);
  std::vector<std::string> operands;
  if (const int end = kCli.Read(argc, argv, operands); end >= 0) return end;
  for (int i = 0; i < 100000; ++i) kCli.Print("line %d\n", i);
  return kCli.EndOutput(qmtool::kDone);
}
