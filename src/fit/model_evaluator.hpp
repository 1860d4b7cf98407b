#pragma once
// The model at a point of the free parameters, in process, exactly as main10 computes it: the
// trial values replace the values in the texts of the component records (as fsm.txt writes
// them, before main10 prepares them), the records are resolved again with main10's carry-over,
// WIDTH conversion and Voigt limits (so a damping ratio that crosses a limit switches the shape
// as it does there), and the model is recomposed from the continuum, the disc line and one
// profile per component.
//
// Profiles are the costly part. Each is kept by what it depends on (the settled shape, WIDTH,
// WIDTH2 and the line centre), so a component whose inputs did not change is never computed
// again, and a derivative recomputes only the components its parameter reaches. New profiles
// are computed with their samples spread over the fit's threads.
//
// A point at which main10 would end its run (a floating-point fault, a negative rotation-Gauss
// integrand) gives the fault instead of a model; the process never ends there.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/synthesis.hpp"
#include "fit/parameter_set.hpp"

namespace kest::fit {

using SharedValues = std::shared_ptr<const std::vector<REAL>>;

// What a component's profile depends on besides the wavelengths.
struct ProfileKey {
  Shape shape = Shape::none;
  REAL WIDTH = 0, WIDTH2 = 0, XC = 0;
  REAL EXTRA1 = 0;  // the shapes that read it (D's epsilon); 0 for the others

  static ProfileKey of(const Component& c);
  // Bit for bit: two keys are equal only when every value is the same REAL.
  bool operator==(const ProfileKey& other) const;
};

// Why main10 would end its run at a point.
struct ModelFault {
  enum class Kind : std::uint8_t {
    none,
    outside_real_range,           // a trial value no REAL holds
    preparation,                  // a fault while a record is prepared (a zero Gaussian width)
    unknown_shape,                // a record main10 refuses for its shape code
    epsilon_outside,              // a D record main10 refuses: its limb darkening lies outside 0 to 1
    negative_rotgauss_integrand,  // main10 stops with its error report
    fp_fault,                     // a floating-point fault (fp)
  };
  Kind kind = Kind::none;
  std::int32_t NLINE = 0;  // the record; 0 when the fault is not a record's
  std::string where;       // "record 3", "the continuum", "the model update"
  FpFault fp = FpFault::none;

  // One line: where and what, such as "record 3: division by zero".
  std::string text() const;
};

// The model at one point, with what it was made of.
struct PointModel {
  std::vector<Component> components;  // the records applied
  // One per component: its profile (empty for a record of kind S without an integral profile).
  std::vector<SharedValues> profiles;
  // One per component: the half width of a V or M record (nothing for the others).
  std::vector<std::optional<SolvedHalfWidth>> half_widths;
  ContinuumCoefficients continuum;
  SharedValues CONT;
  std::vector<REAL> MODEL;
};

// The model at a point close to a centre, and the samples at which the profile of some
// component that changes the model is zero at one of the two points and not at the other: the
// Voigt profile is cut to zero below a level, so there the model jumps.
struct NearModel {
  std::vector<REAL> MODEL;
  std::vector<bool> zero_switched;  // per sample
};

struct PointOutcome {
  std::optional<PointModel> model;
  ModelFault fault;  // when there is no model
};

struct EvaluationCounts {
  std::size_t points = 0;       // models evaluated
  std::size_t profiles = 0;     // component profiles computed
  std::size_t half_widths = 0;  // half widths solved
};

class ModelEvaluator {
 public:
  // threads: the threads profiles are computed on.
  ModelEvaluator(const RunInputs& inputs, const ParameterSet& parameters, unsigned threads);

  // The model at x (one value per free parameter), with every check main10 makes on the way,
  // half widths included: the trial points of a fit. Profiles are kept for later points.
  PointOutcome evaluate(std::span<const double> x);

  // The models at points close to `centre` (the sides of finite differences): profiles whose
  // inputs equal the centre's are taken from it; half widths are not solved (no model value
  // depends on them). A point at which main10 would end its run gives nothing.
  std::vector<std::optional<NearModel>> evaluate_near(const PointModel& centre,
                                                      std::span<const std::vector<double>> points);

  // The engine's inputs of the model at x (nothing when the records cannot be resolved there),
  // for build_model, which names the record where a model fails.
  std::optional<ModelInputs> model_inputs_at(std::span<const double> x) const;
  // The component records' texts at x, as fsm-fit.txt would hold them (nothing when the records
  // cannot be resolved there).
  std::optional<std::vector<RecordText>> record_texts_at(std::span<const double> x) const;

  const EvaluationCounts& counts() const { return counts_; }
  const RunInputs& inputs() const { return inputs_; }
  const ParameterSet& parameters() const { return parameters_; }
  unsigned threads() const { return threads_; }

 private:
  struct PointInputs;
  struct CachedProfile {
    ProfileKey key;
    SharedValues PV;
  };
  struct CachedHalfWidth {
    ProfileKey key;
    REAL PHALF;
    SolvedHalfWidth solved;
  };

  // Fills the point's texts, continuum and disc line from x and resolves the records.
  bool prepare(std::span<const double> x, PointInputs& point) const;
  SharedValues cached_profile(std::size_t component, const ProfileKey& key);

  const RunInputs& inputs_;
  const ParameterSet& parameters_;
  unsigned threads_;
  std::vector<RecordText> records_;  // the component records' texts, as fsm.txt holds them
  EvaluationCounts counts_;
  // Per component, the profiles of the latest points, the most recent first.
  std::vector<std::deque<CachedProfile>> profiles_;
  std::vector<std::deque<CachedHalfWidth>> half_widths_;
  std::optional<std::pair<ContinuumCoefficients, SharedValues>> continuum_;
};

}  // namespace kest::fit
