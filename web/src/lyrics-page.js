// The pop-out lyrics window's page entry.
