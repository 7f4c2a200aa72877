// The desktop updater's binding, loaded on demand by the update check. It speaks to the host
// through the page bridge (window.zlHost); the host fetches the release, checks its signature
// and runs the installer, so nothing here decides what is safe to install.
//   const update = await check();          // null, or an Update
//   await update.downloadAndInstall();     // on success the program ends for the installer

function invoke(command, args) {
  if (!window.zlHost) return Promise.reject(new Error('not running in the desktop host'));
  return window.zlHost.invoke(command, args);
}

export class Update {
  constructor(record) {
    this.version = record.version;                // the offered version
    this.currentVersion = record.currentVersion;  // the running version
    this.date = record.date;                      // release date, as the manifest gives it
    this.body = record.body;                      // release notes
    this.rawJson = record.rawJson;                // the endpoint's document
  }

  download() { return invoke('updater.download'); }
  install() { return invoke('updater.install'); }
  downloadAndInstall() { return invoke('updater.download_and_install'); }
  close() { return invoke('updater.close'); }
}

// Asks the update endpoint; null when it offers nothing newer than the running version.
export async function check() {
  const record = await invoke('updater.check');
  return record ? new Update(record) : null;
}
