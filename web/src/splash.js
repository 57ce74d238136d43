// The splash shows its start-up text; the main page sets it while it starts.
