#pragma once
// The header of fsm.txt for whole-run tests, built from named fields so that a test names the
// field it varies: FsmHeader{.IPF1 = "11"}.text().
#include <string>

namespace kest::testing {

struct FsmHeader {
  std::string title = "title line";
  std::string disc_mode = "0";
  // Records 4 to 7, written only for disc modes "1" and "2": a record of no effect,
  // DISC_SHIFT and DISC_SCALE, two text lines.
  std::string disc_records = "0 0.0 0.0\r\n0.0 1.0\r\nsix\r\nseven\r\n";
  std::string WREF1 = "6500.0", WREF2 = "6600.0";
  std::string IPW1 = "1", IPW2 = "101";
  std::string FREF1 = "2.0", IPF1 = "1";
  std::string FREF2 = "1.0", IPF2 = "11";
  std::string C0 = "1.0", C1 = "0.0", C2 = "0.0", C3 = "0.0";

  std::string text() const {
    std::string t = title + "\r\n1\r\n" + disc_mode + "\r\n";
    if (disc_mode == "1" || disc_mode == "2") t += disc_records;
    return t + WREF1 + " " + WREF2 + "\r\n" + IPW1 + " " + IPW2 + "\r\n" + FREF1 + " " + IPF1 +
           "\r\n" + FREF2 + " " + IPF2 + " " + C0 + " " + C1 + " " + C2 + " " + C3 + "\r\n";
  }
};

}  // namespace kest::testing
