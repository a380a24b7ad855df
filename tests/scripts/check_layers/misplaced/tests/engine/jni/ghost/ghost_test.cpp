// A test for a folder the source does not have.
