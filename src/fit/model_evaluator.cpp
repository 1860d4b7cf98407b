/*
 * Evaluates the spectrum model at points of the free parameters. prepare writes a point's trial
 * values into copies of the record texts, the continuum and the disc line, and resolves the
 * components. evaluate and evaluate_near then take each component's profile from a cache or
 * compute it, and recompose the model. Profiles and half widths are cached per component in short
 * most-recent-first deques keyed bit for bit by ProfileKey, and the latest continuum is kept with
 * its coefficients, so successive calls share this state and skip work whose inputs are unchanged.
 * Faults found in the jobs are gathered, and the one of the lowest record number is returned
 * instead of a model.
 */
#include "fit/model_evaluator.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/continuum.hpp"
#include "fit/parallel_tasks.hpp"
#include "record_io/fp_traps.hpp"

namespace kest::fit {

namespace {

// Profiles kept per component: those of the current centre and of the latest trial points, so
// that a rejected trial point sends the fit back to a centre whose profiles are still there.
constexpr std::size_t profiles_kept = 4;

// Compares the 32-bit patterns rather than the values, so 0.0f and -0.0f differ and a NaN matches
// an identical NaN; a cache hit therefore means exactly the same REAL.
bool same_bits(REAL a, REAL b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// All four coefficients must match bit for bit before a kept continuum is reused.
bool same_continuum(const ContinuumCoefficients& a, const ContinuumCoefficients& b) {
  return same_bits(a.C0, b.C0) && same_bits(a.C1, b.C1) && same_bits(a.C2, b.C2) && same_bits(a.C3, b.C3);
}

std::string record_where(std::int32_t NLINE) { return "record " + std::to_string(NLINE); }

// fp stays none for refusals and other faults that are not floating-point faults.
ModelFault fault_at(ModelFault::Kind kind, std::int32_t NLINE, std::string where, FpFault fp = FpFault::none) {
  return ModelFault{kind, NLINE, std::move(where), fp};
}

// One profile to compute, split into runs of samples.
struct ProfileJob {
  std::size_t point = 0;  // evaluate_near: the point it belongs to
  std::size_t component = 0;
  Component c;
  std::vector<REAL> PV;
  // Set when the engine's quadrature reports anything but ok; it is then reported in place of any
  // floating-point fault of the same job.
  bool negative_rotgauss_integrand = false;
  FpFault fault = FpFault::none;
};

struct HalfWidthJob {
  std::size_t component;
  Component c;
  REAL PHALF;
  HalfWidthSolve solve;
  FpFault fault = FpFault::none;
};

// Computes every profile job, each over all samples on every core (the engine spreads a
// profile's samples over the threads), then every half-width job, one per thread.
void run_jobs(std::span<const REAL> X, unsigned threads, std::vector<ProfileJob>& profiles,
              std::vector<HalfWidthJob>& half_widths) {
  // Profiles run one after another, each under its own FaultWatch, so a fault is charged to the
  // job that raised it.
  for (ProfileJob& job : profiles) {
    const FaultWatch watch;
    ComponentProfile profile = component_profile(job.c, X, SampleThreads{static_cast<int>(threads)});
    job.fault = watch.fault();
    job.negative_rotgauss_integrand = profile.quadrature != Quadrature::ok;
    job.PV = std::move(profile.PV);
    // Resized to exactly one value per sample, with 0 at any added sample, so that recomposition
    // and the zero-switch scan can index every sample.
    job.PV.resize(X.size(), 0.0f);
  }
  // Half-width solves are independent, so each job goes to its own task k and only that task
  // writes to the job.
  run_parallel(half_widths.size(), threads, [&](std::size_t k) {
    HalfWidthJob& job = half_widths[k];
    NoHalfWidthEvents events;
    const FaultWatch watch;
    job.solve = solve_half_width(job.c, job.PHALF, events);
    job.fault = watch.fault();
  });
}

// Turns the shared profiles into spans, one per component; a null pointer (a component without a
// profile) becomes an empty span. A floating-point fault of the recomposition comes back through
// `fault`.
std::vector<REAL> recompose(std::span<const REAL> X, std::span<const REAL> CONT, const DiscLine& disc,
                            const std::vector<Component>& components, const std::vector<SharedValues>& profiles,
                            FpFault& fault) {
  std::vector<std::span<const REAL>> PV;
  PV.reserve(components.size());
  for (const SharedValues& p : profiles) PV.push_back(p ? std::span<const REAL>(*p) : std::span<const REAL>());
  return recompose_model(X, CONT, disc, components, PV, fault);
}

// Returns the continuum as shared values so continuum_ and every PointModel can hold the same
// vector; the fault goes through `fault`, and the vector is returned even then.
SharedValues cached_continuum(const ContinuumCoefficients& c, std::span<const REAL> X, FpFault& fault) {
  const FaultWatch watch;
  auto CONT = std::make_shared<const std::vector<REAL>>(continuum_over(c, X));
  fault = watch.fault();
  return CONT;
}

}  // namespace

// EXTRA1 enters the key only for shapes that read it, so changing it on another shape never forces
// a profile to be computed again.
ProfileKey ProfileKey::of(const Component& c) {
  return {c.shape, c.settled.WIDTH, c.settled.WIDTH2, line_centre(c.settled),
          reads_extra1(c.shape) ? c.settled.EXTRA1 : 0.0f};
}

bool ProfileKey::operator==(const ProfileKey& o) const {
  return shape == o.shape && same_bits(WIDTH, o.WIDTH) && same_bits(WIDTH2, o.WIDTH2) && same_bits(XC, o.XC) &&
         same_bits(EXTRA1, o.EXTRA1);
}

std::string ModelFault::text() const {
  switch (kind) {
    case Kind::none: return "no fault";
    case Kind::outside_real_range: return where + ": a value no REAL holds";
    case Kind::preparation:
      return where + ": floating-point fault while the record is prepared (a zero Gaussian width)";
    case Kind::unknown_shape: return where + ": unknown shape code: main10 refuses the record";
    case Kind::epsilon_outside:
      return where + ": limb-darkening coefficient outside 0 to 1: main10 refuses the record";
    case Kind::negative_rotgauss_integrand:
      return where + ": negative rotation-Gauss integrand (main10 stops with erf-erf<0)";
    case Kind::fp_fault:
      return where + ": floating-point fault, " + math_fault_name(fp) + " (main10 ends with " + math_fault_code(fp) +
             ")";
  }
  // Reached only for a kind outside the listed enumerators.
  return where;
}

struct ModelEvaluator::PointInputs {
  std::vector<RecordText> records;
  ContinuumCoefficients continuum;
  DiscLine disc;
  ResolvedComponents resolved;
  ModelFault fault;
};

// One profile deque and one half-width deque per applied component; prepare rejects any point
// whose resolved list has a different count.
ModelEvaluator::ModelEvaluator(const RunInputs& inputs, const ParameterSet& parameters, unsigned threads)
    : inputs_(inputs),
      parameters_(parameters),
      threads_(threads_to_use(threads)),
      records_(record_texts_of(inputs.texts)),
      profiles_(inputs.components.applied.size()),
      half_widths_(inputs.components.applied.size()) {}

// Returns false with p.fault set when a trial value fits no REAL, when resolution faults, when the
// last applied record is refused, or when the component count changes. The record texts are
// copied, so records_ keeps the values of fsm.txt.
bool ModelEvaluator::prepare(std::span<const double> x, PointInputs& p) const {
  PointValues values;
  if (!values_at(parameters_, x, values)) {
    p.fault = fault_at(ModelFault::Kind::outside_real_range, 0, "the trial values");
    return false;
  }
  p.records = records_;
  p.continuum = inputs_.header.continuum;
  p.disc = inputs_.header.disc;
  // Continuum coefficients and component fields are narrowed with to_real; the disc shift and
  // scale keep the double.
  const auto set = [&](const ParameterName& name, double v) {
    switch (name.target) {
      case FitTarget::C0: p.continuum.C0 = to_real(v); break;
      case FitTarget::C1: p.continuum.C1 = to_real(v); break;
      case FitTarget::C2: p.continuum.C2 = to_real(v); break;
      case FitTarget::C3: p.continuum.C3 = to_real(v); break;
      case FitTarget::DISC_SHIFT: p.disc.DISC_SHIFT = v; break;
      case FitTarget::DISC_SCALE: p.disc.DISC_SCALE = v; break;
      case FitTarget::component:
        *numeric_field(p.records[static_cast<std::size_t>(name.NLINE - 1)].values, name.field) = to_real(v);
        break;
    }
  };
  for (std::size_t j = 0; j < values.free.size(); ++j) set(parameters_.free[j].name, values.free[j]);
  // Tied values are written after free ones, so where both name one target the tied value stands.
  for (std::size_t t = 0; t < values.tied.size(); ++t) set(parameters_.tied[t].name, values.tied[t]);

  p.resolved = resolve_components(p.records, inputs_.limits);
  if (p.resolved.fault != FpFault::none) {
    p.fault = fault_at(ModelFault::Kind::preparation, p.resolved.fault_NLINE, record_where(p.resolved.fault_NLINE),
                       p.resolved.fault);
    return false;
  }
  const auto& applied = p.resolved.applied;
  // Only the last applied component's refusal is checked.
  if (!applied.empty() && applied.back().refusal != Refusal::none) {
    const std::int32_t NLINE = applied.back().NLINE;
    switch (applied.back().refusal) {
      case Refusal::unknown_shape: p.fault = fault_at(ModelFault::Kind::unknown_shape, NLINE, record_where(NLINE)); break;
      case Refusal::epsilon_outside:
        p.fault = fault_at(ModelFault::Kind::epsilon_outside, NLINE, record_where(NLINE));
        break;
      case Refusal::none: break;
    }
    return false;
  }
  if (applied.size() != profiles_.size()) {
    // The list of applied records cannot change with values (only a fault ends it early), but a
    // point that would change it is no model of this run.
    p.fault = fault_at(ModelFault::Kind::preparation, 0, "the component list");
    return false;
  }
  return true;
}

// The same preparation as evaluate, without computing any profile; X is copied from the spectrum.
std::optional<ModelInputs> ModelEvaluator::model_inputs_at(std::span<const double> x) const {
  PointInputs p;
  if (!prepare(x, p)) return std::nullopt;
  ModelInputs in;
  in.X = inputs_.spectrum.X;
  in.continuum = p.continuum;
  in.disc = std::move(p.disc);
  in.components = std::move(p.resolved.applied);
  return in;
}

std::optional<std::vector<RecordText>> ModelEvaluator::record_texts_at(std::span<const double> x) const {
  PointInputs p;
  if (!prepare(x, p)) return std::nullopt;
  return std::move(p.records);
}

// A linear search over at most profiles_kept entries. A miss returns nullptr, which the callers
// take as a profile job to schedule.
SharedValues ModelEvaluator::cached_profile(std::size_t component, const ProfileKey& key) {
  auto& kept = profiles_[component];
  for (auto c = kept.begin(); c != kept.end(); ++c) {
    if (!(c->key == key)) continue;
    // The profile just used goes to the front: the last to be dropped.
    const CachedProfile found = *c;
    kept.erase(c);
    kept.push_front(found);
    return found.PV;
  }
  return nullptr;
}

// Counted on every call, including points that fault.
PointOutcome ModelEvaluator::evaluate(std::span<const double> x) {
  ++counts_.points;
  PointOutcome out;
  PointInputs p;
  if (!prepare(x, p)) {
    out.fault = p.fault;
    return out;
  }
  const std::span<const REAL> X = inputs_.spectrum.X;
  const std::vector<Component>& components = p.resolved.applied;
  const std::size_t n = components.size();
  PointModel m;
  m.components = components;
  m.profiles.resize(n);
  m.half_widths.resize(n);
  m.continuum = p.continuum;

  // Only one continuum is kept, so points that alternate between two sets of coefficients compute
  // the continuum each time.
  if (continuum_ && same_continuum(continuum_->first, p.continuum)) {
    m.CONT = continuum_->second;
  } else {
    FpFault fault = FpFault::none;
    m.CONT = cached_continuum(p.continuum, X, fault);
    if (fault != FpFault::none) {
      out.fault = fault_at(ModelFault::Kind::fp_fault, 0, "the continuum", fault);
      return out;
    }
    continuum_.emplace(p.continuum, m.CONT);
  }

  std::vector<ProfileJob> profile_jobs;
  std::vector<HalfWidthJob> half_width_jobs;
  // PHALF carries from one component to the next in file order, so it is advanced for every
  // component, with or without a half width, before that component's half width is looked up.
  REAL PHALF = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Component& c = components[k];
    const ProfileKey key = ProfileKey::of(c);
    if (needs_profile(c)) {
      m.profiles[k] = cached_profile(k, key);
      // The point index is 0 here; evaluate has a single point.
      if (!m.profiles[k]) profile_jobs.push_back({0, k, c, {}});
    }
    {
      const FaultWatch watch;
      PHALF = half_depth_level_after(c, PHALF);
      if (watch.fault() != FpFault::none) {
        out.fault = fault_at(ModelFault::Kind::fp_fault, c.NLINE, record_where(c.NLINE), watch.fault());
        return out;
      }
    }
    if (!has_half_width(c.shape)) continue;
    // A half width depends on the profile key and on the level PHALF reached, both compared bit
    // for bit. Unlike a profile hit, a hit here does not reorder the deque.
    for (const CachedHalfWidth& cached : half_widths_[k]) {
      if (cached.key == key && same_bits(cached.PHALF, PHALF)) m.half_widths[k] = cached.solved;
    }
    if (!m.half_widths[k]) half_width_jobs.push_back({k, c, PHALF, {}});
  }

  // All jobs of this point run together, so faults are examined only after every job has finished.
  run_jobs(X, threads_, profile_jobs, half_width_jobs);
  counts_.profiles += profile_jobs.size();
  counts_.half_widths += half_width_jobs.size();

  // The first component in file order that fails names the fault, as main10 would meet it.
  std::optional<ModelFault> first;
  // Keeps the fault of the smallest NLINE whatever the job order. On equal NLINE the first noted
  // stays, so profile faults come before half-width faults.
  const auto note = [&](ModelFault f) {
    if (!first || f.NLINE < first->NLINE) first = std::move(f);
  };
  for (ProfileJob& job : profile_jobs) {
    const std::int32_t NLINE = components[job.component].NLINE;
    if (job.negative_rotgauss_integrand) {
      note(fault_at(ModelFault::Kind::negative_rotgauss_integrand, NLINE, record_where(NLINE)));
    } else if (job.fault != FpFault::none) {
      note(fault_at(ModelFault::Kind::fp_fault, NLINE, record_where(NLINE), job.fault));
    }
  }
  for (HalfWidthJob& job : half_width_jobs) {
    const std::int32_t NLINE = components[job.component].NLINE;
    if (job.solve.quadrature != Quadrature::ok) {
      note(fault_at(ModelFault::Kind::negative_rotgauss_integrand, NLINE, record_where(NLINE)));
    } else if (job.fault != FpFault::none) {
      note(fault_at(ModelFault::Kind::fp_fault, NLINE, record_where(NLINE), job.fault));
    }
  }
  // Nothing of a faulted point is cached: its new profiles and half widths are dropped.
  if (first) {
    out.fault = *first;
    return out;
  }
  for (ProfileJob& job : profile_jobs) {
    auto PV = std::make_shared<const std::vector<REAL>>(std::move(job.PV));
    m.profiles[job.component] = PV;
    auto& kept = profiles_[job.component];
    // The new profile goes to the front and the deque is cut back to profiles_kept; with 4 kept, a
    // fifth new profile drops the least recently used one.
    kept.push_front({ProfileKey::of(job.c), PV});
    if (kept.size() > profiles_kept) kept.pop_back();
  }
  for (HalfWidthJob& job : half_width_jobs) {
    m.half_widths[job.component] = job.solve.half_width;
    auto& kept = half_widths_[job.component];
    kept.push_front({ProfileKey::of(job.c), job.PHALF, job.solve.half_width.value_or(SolvedHalfWidth{})});
    if (kept.size() > profiles_kept) kept.pop_back();
  }
  // A record of kind S with a plain shape is neither computed nor applied; its half width is
  // none.

  FpFault fault = FpFault::none;
  // A fault here belongs to no single record, so it is reported with NLINE 0.
  m.MODEL = recompose(X, *m.CONT, p.disc, m.components, m.profiles, fault);
  if (fault != FpFault::none) {
    out.fault = fault_at(ModelFault::Kind::fp_fault, 0, "the model update", fault);
    return out;
  }
  out.model = std::move(m);
  return out;
}

// Unlike evaluate, profiles of all points are computed in one batch and never stored in the cache,
// continuum_ is neither read nor updated, and no half width is solved. Failed points come back as
// nullopt.
std::vector<std::optional<NearModel>> ModelEvaluator::evaluate_near(
    const PointModel& centre, std::span<const std::vector<double>> points) {
  const std::span<const REAL> X = inputs_.spectrum.X;
  const std::size_t n = centre.components.size();
  // Counted for every point, including those that fail.
  counts_.points += points.size();

  struct Near {
    PointInputs in;
    bool ok = false;
    std::vector<SharedValues> profiles;
    std::vector<REAL> MODEL;
    std::vector<bool> zero_switched;
  };
  std::vector<Near> near(points.size());
  std::vector<ProfileJob> profile_jobs;
  for (std::size_t q = 0; q < points.size(); ++q) {
    Near& p = near[q];
    p.ok = prepare(points[q], p.in);
    if (!p.ok) continue;
    p.profiles.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
      const Component& c = p.in.resolved.applied[k];
      if (!needs_profile(c)) continue;
      const ProfileKey key = ProfileKey::of(c);
      // A key equal to the centre's shares the centre's pointer. The zero-switch scan relies on
      // this pointer equality to skip such components.
      if (key == ProfileKey::of(centre.components[k])) {
        p.profiles[k] = centre.profiles[k];
      } else {
        p.profiles[k] = cached_profile(k, key);
      }
      if (!p.profiles[k]) profile_jobs.push_back({q, k, c, {}});
    }
  }
  std::vector<HalfWidthJob> no_half_widths;
  run_jobs(X, threads_, profile_jobs, no_half_widths);
  counts_.profiles += profile_jobs.size();
  for (ProfileJob& job : profile_jobs) {
    Near& p = near[job.point];
    // A faulted job fails its point, but its profile is still stored so that every entry stays
    // filled.
    if (job.negative_rotgauss_integrand || job.fault != FpFault::none) p.ok = false;
    p.profiles[job.component] = std::make_shared<const std::vector<REAL>>(std::move(job.PV));
  }

  // Each task writes only its own Near entry and reads centre. A continuum whose coefficients
  // differ from the centre's is computed afresh and not kept.
  run_parallel(near.size(), threads_, [&](std::size_t q) {
    Near& p = near[q];
    if (!p.ok) return;
    FpFault fault = FpFault::none;
    SharedValues CONT = centre.CONT;
    if (!same_continuum(p.in.continuum, centre.continuum)) {
      CONT = cached_continuum(p.in.continuum, X, fault);
      if (fault != FpFault::none) {
        p.ok = false;
        return;
      }
    }
    p.MODEL = recompose(X, *CONT, p.in.disc, p.in.resolved.applied, p.profiles, fault);
    p.ok = fault == FpFault::none;
    p.zero_switched.assign(X.size(), false);
    for (std::size_t k = 0; k < n; ++k) {
      // Skips profiles that are pointer-equal to the centre's (including both null) and kinds that
      // do not change the model.
      if (p.profiles[k] == centre.profiles[k] || !changes_model(p.in.resolved.applied[k].kind)) continue;
      const std::vector<REAL>& here = *p.profiles[k];
      const std::vector<REAL>& there = *centre.profiles[k];
      for (std::size_t i = 0; i < X.size(); ++i) {
        // Marks a sample where exactly one of the two profiles is exactly zero; for example, 0
        // here and 1e-9 at the centre.
        if ((here[i] == 0.0f) != (there[i] == 0.0f)) p.zero_switched[i] = true;
      }
    }
  });

  std::vector<std::optional<NearModel>> models(points.size());
  for (std::size_t q = 0; q < points.size(); ++q) {
    // Failed points stay nullopt.
    if (near[q].ok) models[q] = NearModel{std::move(near[q].MODEL), std::move(near[q].zero_switched)};
  }
  return models;
}

}  // namespace kest::fit
