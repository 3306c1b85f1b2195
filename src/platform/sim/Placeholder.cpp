// Placeholder so the library has a source before the simulated desktop lands; delete once it does.
