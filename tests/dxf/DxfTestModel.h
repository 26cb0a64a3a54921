#pragma once
// Models for the writer tests, a scratch folder, and the real reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileIO.h"
#include "dxf/DxfSave.h"
#include "dxf/SaveUnit.h"
#include "tests/dxf/DxfTestRead.h"

namespace dxftest {

namespace fs = std::filesystem;

inline const int kVersions[] = {kDxfVerAC1009, kDxfVerAC1015, kDxfVerAC1021};

// A fresh global model with the default tables of every export.
inline TDXFmodel& FreshModel(int ver, bool defaults = true) {
  CreateDxfModel();
  DxfModel->SetDXFVer(ver, 0);
  DxfModel->SetAppName(u"Quillmere test");
  if (defaults) {
    AddStdLtypes();
    AddDefaultLayers();
    AddDefaultStyles();
  }
  return *DxfModel;
}

// Appends a record to a list and to the drawing order, as an adder does, but
// with every field as given.
template <class T>
void Put(std::vector<TDXF_EntNo>& order, int32_t& orderN, int kind, std::vector<T>& list, int32_t& n, T r) {
  list.push_back(std::move(r));
  order.push_back({kind, n});
  ++n;
  ++orderN;
}
#define DXF_PUT(m, kind, list, rec) ::dxftest::Put((m).deNo, (m).deNoN, kind, (m).list, (m).list##N, rec)
#define DXF_PUT_DEF(d, kind, list, rec) ::dxftest::Put((d).dmNo, (d).dmNoN, kind, (d).list, (d).list##N, rec)

// Fixed dates, so two saves of one model are equal.
inline qm::dxf::SaveOptions FixedDates() {
  qm::dxf::SaveOptions o;
  o.createDate = EncodeDateTime(2020, 1, 2, 3, 4, 5);
  o.writeDate = EncodeDateTime(2020, 1, 3);
  return o;
}

inline std::string Save(TDXFmodel& m, const qm::dxf::SaveOptions& o = FixedDates()) {
  return qm::dxf::SaveDxfBytes(m, u"/nonexistent/source.jww", o);
}

// The records of one section of a saved model.
inline std::vector<Record> SavedRecords(TDXFmodel& m) { return Records(Pairs(Save(m))); }

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "qm-dxf-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~ScratchDir() {
    if (std::getenv("QM_KEEP_SCRATCH")) return;  // for looking at a failing file
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path operator/(const std::string& s) const { return path_ / s; }
  const fs::path& path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(path_)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

 private:
  fs::path path_;
};

inline std::string ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void WriteAll(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

// What the real reader makes of a file: every line of the check script,
// split at tabs.
struct EzdxfReport {
  int exitCode = -1;
  std::vector<std::vector<std::string>> facts;
  std::vector<std::string> All(const std::string& kind) const {
    std::vector<std::string> v;
    for (auto& f : facts)
      if (!f.empty() && f[0] == kind) {
        std::string s;
        for (size_t i = 1; i < f.size(); ++i) s += (i > 1 ? "\t" : "") + f[i];
        v.push_back(s);
      }
    return v;
  }
};

// The reader's output for one command, split into facts.
inline std::vector<std::vector<std::string>> EzdxfFacts(const std::string& args, int& exitCode) {
  std::vector<std::vector<std::string>> facts;
  exitCode = -1;
  std::string cmd = std::string("/usr/bin/python3 ") + QM_EZDXF_CHECK + args + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return facts;
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int st = ::pclose(p);
  exitCode = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (true) {
      size_t t = line.find('\t', pos);
      parts.push_back(line.substr(pos, t - pos));
      if (t == std::string::npos) break;
      pos = t + 1;
    }
    // A value no UTF-8 reader can take (a lone surrogate) fails whatever test reads it.
    if (parts[0] == "invalid_unicode")
      ADD_FAILURE() << "ezdxf reads a value that is not valid Unicode: " << line;
    facts.push_back(parts);
  }
  return facts;
}

inline EzdxfReport RunEzdxf(const fs::path& file) {
  EzdxfReport r;
  r.facts = EzdxfFacts(" '" + file.string() + "'", r.exitCode);
  return r;
}

// One reader run for many files (its start costs more than a small file's
// reading): a report for each, as RunEzdxf would give it.
inline std::vector<EzdxfReport> RunEzdxfEach(const std::vector<fs::path>& files) {
  std::string args;
  for (const fs::path& f : files) args += " '" + f.string() + "'";
  int status = -1;
  const std::vector<std::vector<std::string>> facts = EzdxfFacts(args, status);
  std::vector<EzdxfReport> out;
  EzdxfReport* cur = nullptr;
  for (const auto& f : facts) {
    if (f.size() == 2 && f[0] == "file") {
      out.emplace_back();
      cur = &out.back();
    } else if (cur && f.size() == 2 && f[0] == "exit") {
      cur->exitCode = std::atoi(f[1].c_str());
      cur = nullptr;
    } else if (cur) {
      cur->facts.push_back(f);
    }
  }
  out.resize(files.size());  // a run that broke off leaves the rest failed (exit -1)
  return out;
}

}  // namespace dxftest
