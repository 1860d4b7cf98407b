// Harness for whole-run tests (filled in with the driver).
