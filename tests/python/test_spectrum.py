"""Spectra imported as main10-import imports them, a starting run as its --init makes it, and
the conversions from and to specutils and astropy."""

from __future__ import annotations

import numpy as np
import pytest

import main10
from main10_files import SOURCE, result_texts, run_program

DATA = SOURCE / "tests" / "data"

IMPORTS = [
    # the file, main10-import's options, import_spectrum's arguments
    ("fits/sdssAstar.fits", ["--air", "--window", "6500:6620"], dict(air=True, window=(6500, 6620))),
    ("fits/astartemp.fits", ["--window", "6480:6650"], dict(window=(6480, 6650))),
    ("spectra/sun_daysky_cfa_echelle_5163-5210A.txt", ["--window", "5165:5190"], dict(window=(5165, 5190))),
    ("spectra/fast_hd116608_A1V_norm_3700-7300A.txt", ["--window", "6500:6600", "--columns", "1,2"],
     dict(window=(6500, 6600), columns=(1, 2))),
]


@pytest.mark.parametrize("file, options, arguments", IMPORTS, ids=[i[0] for i in IMPORTS])
def test_a_starting_run_is_main10_imports(tmp_path, file, options, arguments):
    folder = tmp_path / "imported"
    shown = run_program("main10-import", tmp_path, str(DATA / file), "--folder", str(folder), "--init", *options)
    assert shown.status == 0, shown.stderr
    imported = main10.Run.from_folder(folder)

    spectrum = main10.import_spectrum(DATA / file, **arguments)
    run = main10.Run.from_spectrum(spectrum)
    assert run.end_record is None and imported.end_record.kind == "W"
    imported.end_record = None
    assert run.observation.notes.source == spectrum.notes.source == file.split("/")[1]
    run.observation.notes = imported.observation.notes
    assert run == imported

    # main10 on the run the module writes gives the bytes it gives on main10-import's folder.
    run.to_folder(tmp_path / "written")
    assert run_program("main10", folder).status == 0 and run_program("main10", tmp_path / "written").status == 0
    assert result_texts(tmp_path / "written") == result_texts(folder)


def test_what_the_reader_found_out_is_what_main10_import_says(tmp_path):
    shown = run_program("main10-import", tmp_path, str(DATA / "fits/sdssAstar.fits"), "--air", "--window",
                        "6500:6620", "--folder", str(tmp_path / "run"))
    said = shown.stderr.decode()
    spectrum = main10.import_spectrum(DATA / "fits/sdssAstar.fits", air=True, window=(6500, 6620))
    info = spectrum.info
    assert info["origin"] in said and info["convention_text"] in said
    assert f"keywords that disagree, not followed: {info['disagreements'][0]}" in said
    counts = info["counts"]
    assert f"wrote {len(spectrum)} samples" in said
    assert f"({counts['read']} read, {counts['outside_window']} outside the window, none left out)" in said
    assert info["vacuum"] and info["converted_to_air"] and spectrum.notes.wavelengths == "air"
    assert spectrum.wavelength.dtype == np.float64 and spectrum.flux.dtype == np.float32
    assert spectrum.sigma is not None and len(spectrum.sigma) == len(spectrum)


@pytest.mark.parametrize("file, options, arguments, own_words", [
    ("fits/femtemp.fits", [], {}, None),
    ("spectra/sun_daysky_cfa_echelle_5163-5210A.txt", ["--window", "9000:9100"], dict(window=(9000, 9100)), None),
    ("no-such-file.fits", [], {}, None),
    # main10-import names its options (--columns) where the module names its arguments.
    ("fits/sdssAstar.fits", ["--columns", "1,2"], dict(columns=(1, 2)), "columns are for text tables"),
    ("spectra/sun_daysky_cfa_echelle_5163-5210A.txt", ["--row", "2"], dict(row=2), "row and error_row are for FITS"),
])
def test_a_spectrum_that_cannot_be_imported_says_why(tmp_path, file, options, arguments, own_words):
    shown = run_program("main10-import", tmp_path, str(DATA / file), *options)
    assert shown.status == 2
    with pytest.raises(main10.InputError) as raised:
        main10.import_spectrum(DATA / file, **arguments)
    message = raised.value.message
    if own_words is None:
        assert shown.stderr.decode().strip() == f"main10-import: {message}"
    else:
        assert message.startswith(f"{DATA / file}: ") and own_words in message


def test_specutils_round_trip_keeps_every_value_and_note():
    spectrum = main10.import_spectrum(DATA / "fits/sdssAstar.fits", air=True, window=(6500, 6620))
    spectrum.notes.object = "an SDSS A star"
    spectrum.notes.flux_unit = "1E-17 erg/cm^2/s/Ang"
    converted = spectrum.to_specutils()
    import astropy.units as u

    assert converted.spectral_axis.unit == u.AA
    assert converted.flux.unit == u.Unit("1e-17 erg / (Angstrom cm2 s)")
    assert converted.meta["OBJECT"] == "an SDSS A star"
    back = main10.Spectrum.from_specutils(converted)
    assert np.array_equal(back.wavelength, spectrum.wavelength)
    assert np.array_equal(back.flux, spectrum.flux) and np.array_equal(back.sigma, spectrum.sigma)
    assert back.notes == spectrum.notes


def test_a_specutils_spectrum_in_other_units_comes_in_angstrom_and_sigma():
    import astropy.units as u
    from astropy.nddata import InverseVariance
    from specutils import Spectrum1D

    nm = np.array([650.0, 650.5, 651.0, 651.5])
    flux = np.array([1.0, 0.9, 0.8, 1.1]) * u.Jy
    ivar = InverseVariance(np.array([4.0, 16.0, 100.0, 1.0]))
    spectrum = main10.Spectrum.from_specutils(Spectrum1D(flux=flux, spectral_axis=nm * u.nm, uncertainty=ivar))
    assert np.allclose(spectrum.wavelength, nm * 10.0, rtol=1e-15)
    assert np.array_equal(spectrum.sigma, np.float32([0.5, 0.25, 0.1, 1.0]))
    assert spectrum.notes.flux_unit == "Jy" and spectrum.flux_unit() == u.Jy
    wavelength, flux_q, sigma_q = spectrum.to_quantities()
    assert wavelength.unit == u.AA and flux_q.unit == u.Jy and sigma_q.unit == u.Jy

    run = main10.Run.from_spectrum(spectrum, title="four samples")
    assert run.observation.wavelength.dtype == np.float32
    assert run.calibration.wref1 == float(np.float32(6500.0)) and run.calibration.ipw2 == 4
