// How long a scenario waits for what must come: a ceiling for a busy machine, where a new web
// view's processes can take many seconds to start. On an idle one every wait ends far sooner.
export const PATIENCE = 30000;
