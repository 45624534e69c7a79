// Compiles the tests' precompiled header once; it defines nothing.
