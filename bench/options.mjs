// The bench scripts' command line: `--name value` pairs over a table of defaults. A number's
// default makes its value a number; an unknown name stops the script with the names it knows.
export function readOptions(tool, defaults, argv = process.argv.slice(2)) {
  const options = { ...defaults };
  for (let k = 0; k < argv.length; k += 2) {
    const name = argv[k].replace(/^--/, '');
    if (!(name in options)) {
      console.error(`${tool}: unknown option --${name}; known: ${Object.keys(options).join(', ')}`);
      process.exit(2);
    }
    options[name] = typeof options[name] === 'number' ? Number(argv[k + 1]) : argv[k + 1];
  }
  return options;
}
