#pragma once
// Shared set-up of the DXF model tests: a fresh global model per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dxf/SaveUnit.h"

class DxfModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDxfModel();
    m = DxfModel;
  }
  void TearDown() override { FreeDxfModel(); }

  // The model with its default layers, so that entities have a layer to reduce against.
  void WithDefaultLayers() { AddDefaultLayers(); }

  // Kinds of a drawing-order list, in order.
  static std::vector<int32_t> Kinds(const std::vector<TDXF_EntNo>& no, int32_t n) {
    std::vector<int32_t> k;
    for (int32_t i = 0; i < n; ++i) k.push_back(no[i].tp);
    return k;
  }

  TDXFmodel* m = nullptr;
};

inline std::string Utf8(const std::u16string& s) { return U8(s); }
