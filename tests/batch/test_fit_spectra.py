"""scripts/fit_spectra.sh on a synthetic survey of 50 spectra with known parameters and Gaussian
noise of known sigma, and three broken spectra: the fits recover the parameters within their
reported uncertainties, the broken spectra are recorded with their reasons, an interrupted batch
resumes without fitting a spectrum twice and gives the same catalogue, and the FITS catalogue
reads back with astropy."""
import math
import os
import signal
import subprocess
import time

import pytest

from batch_fixture import (BROKEN, FIT_SPECTRA, BUILD, FREE, SPECTRA, continuum_level, copy_batch,
                           make_batch, mean_and_spread, read_catalogue, run_batch)

# Parameters on the model flux scale: the import takes the spectrum's continuum level as model
# flux 1, so the fitted amplitude and continuum are the truth divided by that level.
SCALED = {"1.AMPL0", "C0"}


@pytest.fixture(scope="module")
def survey(tmp_path_factory):
    folder = str(tmp_path_factory.mktemp("survey") / "batch")
    truths = make_batch(folder)
    result = run_batch(folder, "--jobs", "2")
    return folder, truths, result


def pulls(survey):
    folder, truths, _ = survey
    rows = {r["file"]: r for r in read_catalogue(folder)}
    out = {name: [] for name in FREE}
    for stem_name, truth in truths.items():
        row = rows[f"spectra/{stem_name}.txt"]
        level = continuum_level(folder, stem_name)
        for name in FREE:
            scale = level if name in SCALED else 1.0
            fitted, sigma = float(row[name]) * scale, float(row[name + "_sigma"]) * scale
            out[name].append((fitted - truth[name]) / sigma)
    return out


def test_every_spectrum_is_fitted_and_the_broken_ones_are_listed(survey):
    folder, truths, result = survey
    assert result.returncode == 1, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == (f"fit_spectra.sh: {SPECTRA + len(BROKEN)} spectra: {SPECTRA} fitted, "
                        f"{len(BROKEN)} failed; catalogue in {folder}/catalogue.csv and catalogue.fits")
    assert sorted(line.split(" (")[0] for line in lines[1:]) == sorted(f"failed: {b}" for b in BROKEN)
    rows = read_catalogue(folder)
    assert [r["file"] for r in rows] == sorted(r["file"] for r in rows)
    for row in rows:
        if row["file"] in BROKEN:
            assert (row["status"], row["chi2"]) == ("failed", ""), row
            assert row["reason"].startswith(BROKEN[row["file"]]), row
            status = open(os.path.join(folder, "runs", os.path.basename(row["file"])[:-4],
                                       "batch-status.txt")).read()
            assert f"status=failed\nreason={row['reason']}\n" in status
        else:
            assert (row["status"], row["reason"], row["warnings"]) == ("ok", "", "0"), row
    assert "\nreason=fit: only 3 samples for 4 free parameters (exit status 2)\n" in open(
        os.path.join(folder, "runs", "three_samples", "batch-status.txt")).read()


# 50 pulls per parameter. Their mean has a standard deviation of 1/sqrt(50) = 0.141: the band
# +-0.5 is 3.5 of them. Their sample spread has a standard deviation of about 1/sqrt(2 * 49) =
# 0.101: the band 0.68 to 1.32 is 3.2 of them. Eight such tests together fail by chance about
# once in 200 seeds; these seeds are fixed.
@pytest.mark.parametrize("name", FREE)
def test_pulls_have_mean_zero_and_spread_one(survey, name):
    mean, spread = mean_and_spread(pulls(survey)[name])
    assert abs(mean) < 0.5, (name, mean, spread)
    assert 0.68 < spread < 1.32, (name, mean, spread)


def test_chi2_of_the_batch_matches_its_degrees_of_freedom(survey):
    # Weighted by the true sigma, the sum of chi^2 over the batch is chi^2 with the sum of the
    # degrees of freedom (12850 here): its standard deviation is sqrt(2 * dof) = 160; the band is
    # 4 of them. A sigma off by 2 % moves the sum by 4 % = 514, beyond it.
    folder, _, _ = survey
    rows = [r for r in read_catalogue(folder) if r["status"] == "ok"]
    chi2 = sum(float(r["chi2"]) for r in rows)
    dof = sum(int(r["dof"]) for r in rows)
    assert dof == SPECTRA * (261 - 4)
    assert abs(chi2 - dof) < 4 * math.sqrt(2 * dof), (chi2, dof)


def times_of(folder):
    """The modification time of each run folder's fit report and status file."""
    out = {}
    runs = os.path.join(folder, "runs")
    for name in os.listdir(runs):
        for file in ("fit-report.json", "batch-status.txt"):
            path = os.path.join(runs, name, file)
            if os.path.exists(path):
                out[(name, file)] = os.stat(path).st_mtime_ns
    return out


def test_an_interrupted_batch_resumes_without_fitting_twice(survey, tmp_path):
    reference, _, _ = survey
    folder = str(tmp_path / "interrupted")
    copy_batch(reference, folder)
    # One spectrum at a time; ended by SIGTERM to its process group once a few are done.
    batch = subprocess.Popen(["bash", FIT_SPECTRA, "--bin", BUILD, "--jobs", "1", folder],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    runs = os.path.join(folder, "runs")
    deadline = time.monotonic() + 120
    done = lambda: sum(os.path.exists(os.path.join(runs, n, "batch-status.txt"))
                       for n in (os.listdir(runs) if os.path.isdir(runs) else []))
    while done() < 5 and batch.poll() is None and time.monotonic() < deadline:
        time.sleep(0.02)
    os.killpg(batch.pid, signal.SIGTERM)
    batch.wait()
    before = times_of(folder)
    finished = {name for (name, file) in before if file == "batch-status.txt"}
    assert 5 <= len(finished) < SPECTRA, "the batch was not ended half way"

    result = run_batch(folder, "--jobs", "2")
    assert result.returncode == 1, result.stderr
    after = times_of(folder)
    # Nothing finished before was fitted again; everything else was fitted.
    for key, mtime in before.items():
        if key[0] in finished:
            assert after[key] == mtime, key
    assert len([k for k in after if k[1] == "batch-status.txt"]) == SPECTRA + len(BROKEN)
    for name in ("catalogue.csv", "catalogue.fits"):
        assert open(os.path.join(folder, name), "rb").read() == \
            open(os.path.join(reference, name), "rb").read(), name

    # --redo fits every spectrum again, to the same catalogue.
    result = run_batch(folder, "--jobs", "2", "--redo")
    assert result.returncode == 1
    again = times_of(folder)
    assert all(again[k] != after[k] for k in after if k[1] == "batch-status.txt")
    assert open(os.path.join(folder, "catalogue.csv"), "rb").read() == \
        open(os.path.join(reference, "catalogue.csv"), "rb").read()


def test_changed_options_fit_the_spectra_again(survey, tmp_path):
    reference, _, _ = survey
    folder = str(tmp_path / "changed")
    copy_batch(reference, folder)
    with open(os.path.join(folder, "spectra.txt"), "w") as f:
        f.write("spectra/s000.txt\nspectra/s001.txt\n")
    assert run_batch(folder).returncode == 0
    first = times_of(folder)
    with open(os.path.join(folder, "fit-options.txt"), "a") as f:
        f.write("--max-iterations 100\n")
    result = run_batch(folder)
    assert result.returncode == 0, result.stdout + result.stderr
    assert all(times_of(folder)[k] != t for k, t in first.items())


def test_the_fits_catalogue_reads_back_with_astropy(survey):
    fits = pytest.importorskip("astropy.io.fits")
    folder, _, _ = survey
    rows = read_catalogue(folder)
    with fits.open(os.path.join(folder, "catalogue.fits")) as hdus:
        table = hdus["CATALOGUE"]
        names = [c.name for c in table.columns]
        assert names == list(rows[0].keys())
        units = {c.name: c.unit for c in table.columns}
        assert units["1.WIDTH"] == units["1.SHIFT_sigma"] == units["1.equivalent_width"] == "Angstrom"
        assert units["C0"] is None and units["chi2"] is None
        assert table.header["TTYPE6"] == "dof" and table.header["TNULL6"] == -1
        history = [str(h) for h in table.header["HISTORY"]]
        assert "fit-options.txt: --free C0" in history
        assert "template.txt: W /   end of the components" in history
        data = table.data
        assert len(data) == len(rows)
        for k, row in enumerate(rows):
            assert data["file"][k] == row["file"]
            assert data["status"][k] == row["status"]
            for name in ("chi2", "1.AMPL0", "1.WIDTH_sigma", "C0"):
                if row[name] == "":
                    assert math.isnan(data[name][k])
                else:
                    assert data[name][k] == float(row[name])
            # dof is an integer column whose TNULL stands for "no fit".
            assert data["dof"][k] == (int(row["dof"]) if row["dof"] else table.header["TNULL6"])


@pytest.mark.parametrize("setup, options, message", [
    (None, ["--slurm", "--jobs", "0"], "--jobs '0': not a positive whole number"),
    (None, ["--per-task", "3"], "--per-task goes with --slurm"),
    (None, ["--catalogue", "--redo"], "--catalogue fits nothing"),
    (("spectra.txt", "spectra/s000.txt\nother/s000.fits\n"), [],
     "\"spectra/s000.txt\" and \"other/s000.fits\" would share runs/s000"),
    (("spectra.txt", "# nothing\n"), [], "lists no spectrum"),
    (("template.txt", "E G x 1.5 0.0 0.0 0.0 0.5 0.0 x 6562.8 0.0 0.0\n"), [], "no end record of kind W"),
    (("fit-options.txt", "--free 'C0\n"), [], "a quote is left open"),
    (("import-options.txt", "--folder elsewhere\n"), [], "--folder is the batch's own"),
])
def test_bad_usage_fits_nothing(survey, tmp_path, setup, options, message):
    reference, _, _ = survey
    folder = str(tmp_path / "bad")
    copy_batch(reference, folder)
    if setup:
        with open(os.path.join(folder, setup[0]), "w") as f:
            f.write(setup[1])
    result = run_batch(folder, *options)
    assert result.returncode == 2
    assert message in result.stderr
    assert not os.path.exists(os.path.join(folder, "runs"))
