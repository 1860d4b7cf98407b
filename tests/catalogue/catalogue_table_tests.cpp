// The catalogue as a table: columns in a fixed frame with the runs' parameters and quantities in
// the order they first appear (each uncertainty after its value), rows sorted by file with no
// value where a run has none, and the unit of every column.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/catalogue_table.hpp"
#include "catalogue_fixture.hpp"

namespace kest::catalogue {
namespace {

RunSummary fitted(const std::string& file, const std::string& chi2 = "242.82001030227406") {
  RunSummary run;
  run.file = file;
  run.ok = true;
  run.notes.flux_unit = "1.0E-17 erg/cm/s/Ang";
  take_report(parse_json(testing::report_json(chi2)), run);
  return run;
}

std::vector<std::string> names_of(const CatalogueTable& t) {
  std::vector<std::string> names;
  for (const CatalogueColumn& c : t.columns) names.push_back(c.name);
  return names;
}

const CatalogueColumn& column(const CatalogueTable& t, const std::string& name) {
  for (const CatalogueColumn& c : t.columns) {
    if (c.name == name) return c;
  }
  throw std::runtime_error("no column " + name);
}

TEST(CatalogueTable, ColumnsFollowTheFirstAppearanceAndRowsTheFileNames) {
  CatalogueBuilder builder;
  RunSummary failed;
  failed.file = "spectra/b.fits";
  failed.reason = "import: spectra/b.fits: cannot open";
  failed.warnings = 1;
  builder.add(fitted("spectra/c.fits", "3"));
  builder.add(failed);
  // A run with one more quantity, whose uncertainty comes before its value in the report.
  RunSummary more = fitted("spectra/a.fits", "2");
  more.quantities.push_back({"3.flux_sigma", 0.5});
  more.quantities.push_back({"3.flux", 20.0});
  builder.add(more);
  const CatalogueTable t = builder.finish();
  EXPECT_EQ(names_of(t), (std::vector<std::string>{
                             "file", "object", "status", "reason", "chi2", "dof", "reduced_chi2", "2.AMPL0",
                             "2.AMPL0_sigma", "2.WIDTH", "2.WIDTH_sigma", "C0", "C0_sigma", "3.SHIFT",
                             "3.SHIFT_sigma", "2.half_width", "2.equivalent_width", "2.velocity",
                             "2.velocity_sigma", "3.half_width", "3.equivalent_width", "3.flux", "3.flux_sigma",
                             "warnings"}));
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].file, "spectra/a.fits");
  EXPECT_EQ(t.rows[1].file, "spectra/b.fits");
  EXPECT_EQ(t.rows[2].file, "spectra/c.fits");
  EXPECT_EQ(t.rows[0].numbers[column(t, "chi2").number], 2.0);
  EXPECT_EQ(t.rows[0].numbers[column(t, "3.flux").number], 20.0);
  // The failed run and the run without the flux have no values there.
  for (const char* name : {"chi2", "C0", "3.flux"}) EXPECT_TRUE(std::isnan(t.rows[1].numbers[column(t, name).number]));
  EXPECT_TRUE(std::isnan(t.rows[2].numbers[column(t, "3.flux").number]));
  EXPECT_EQ(t.rows[1].status, "failed");
  EXPECT_EQ(t.rows[1].reason, "import: spectra/b.fits: cannot open");
  EXPECT_FALSE(t.rows[1].degrees_of_freedom.has_value());
  EXPECT_EQ(t.rows[1].warnings, 1);
  EXPECT_EQ(t.rows[2].status, "ok");
  EXPECT_EQ(t.rows[2].warnings, 2);
  // Units: 2 is a Gauss (sigma in Angstrom), 3 a rotation-broadened Gauss (v sin i in km/s).
  EXPECT_EQ(column(t, "2.WIDTH_sigma").unit, "Angstrom");
  EXPECT_EQ(column(t, "3.SHIFT").unit, "Angstrom");
  EXPECT_EQ(column(t, "2.velocity_sigma").unit, "km/s");
  EXPECT_EQ(column(t, "3.flux").unit, "1.0E-17 erg/cm/s/Ang Angstrom");
  EXPECT_EQ(column(t, "C0").unit, "");
  EXPECT_TRUE(t.warnings.empty());
}

TEST(CatalogueTable, UnitsOfTheParametersFollowTheShapes) {
  const std::map<std::int32_t, std::string> shapes = {{1, "G"}, {2, "V"}, {3, "R"}, {4, "M"}, {5, "D"}, {6, "F"}};
  struct Case {
    const char* name;
    const char* unit;
  };
  const Case cases[] = {
      {"1.WIDTH", "Angstrom"}, {"2.WIDTH", "Angstrom"}, {"3.WIDTH", "km/s"},       {"4.WIDTH", "km/s"},
      {"5.WIDTH_sigma", "km/s"}, {"6.WIDTH", "Angstrom"}, {"2.WIDTH2", ""},        {"6.WIDTH2", ""},
      {"4.WIDTH2", "Angstrom"}, {"5.WIDTH2", "Angstrom"}, {"1.SHIFT", "Angstrom"}, {"1.TAU", ""},
      {"1.AMPL0", ""},          {"5.EPSILON", ""},        {"C3", ""},              {"DISC_SHIFT", "Angstrom"},
      {"DISC_SCALE", ""},       {"9.WIDTH", ""},  // a record the reports do not name
  };
  for (const Case& c : cases) EXPECT_EQ(parameter_unit(c.name, shapes), c.unit) << c.name;
  EXPECT_EQ(quantity_unit("1.fwhm", ""), "Angstrom");
  EXPECT_EQ(quantity_unit("1.centre_sigma", ""), "Angstrom");
  EXPECT_EQ(quantity_unit("1.velocity", ""), "km/s");
  EXPECT_EQ(quantity_unit("1.fwhm_velocity_sigma", ""), "km/s");
  EXPECT_EQ(quantity_unit("1.flux", ""), "");
  EXPECT_EQ(quantity_unit("1.flux", "counts"), "counts Angstrom");
  EXPECT_EQ(quantity_unit("1.half_width_converged", ""), "");
}

TEST(CatalogueTable, SpectraOfDifferentFluxUnitsGiveFluxesNoUnit) {
  CatalogueBuilder builder;
  RunSummary a = fitted("a");
  RunSummary b = fitted("b");
  b.notes.flux_unit = "counts";
  a.quantities.push_back({"2.flux", 1.0});
  builder.add(a);
  builder.add(b);
  const CatalogueTable t = builder.finish();
  EXPECT_EQ(column(t, "2.flux").unit, "");
  ASSERT_EQ(t.warnings.size(), 1u);
  EXPECT_EQ(t.warnings[0],
            "the spectra's notes give different flux units ('1.0E-17 erg/cm/s/Ang', 'counts'): the catalogue's "
            "fluxes carry no unit");
}

}  // namespace
}  // namespace kest::catalogue
