// Filled in with the record table.
