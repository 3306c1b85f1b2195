// Placeholder so the library has a source before the Qt side lands; delete once it does.
