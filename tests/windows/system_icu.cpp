// icu.dll for the Wine prefix holds no code of its own: system_icu.def forwards every export.
