// The command line of the web tests' and benchmark's scripts: `--name VALUE` pairs, `--help`.
// `names` maps each option to the key it sets; a missing needed option, an unknown one or one
// without its value prints why and the usage, and exits 2.
export function parseOptions(argv, { program, usage, names, needed = [], defaults = {} }) {
  const options = { ...defaults };
  const refuse = (why) => {
    process.stderr.write(`${program}: ${why}\n\n${usage}`);
    process.exit(2);
  };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === '--help' || argv[i] === '-h') {
      process.stdout.write(usage);
      process.exit(0);
    }
    const name = names[argv[i]];
    if (!name) refuse(`unknown option ${argv[i]}`);
    if (i + 1 >= argv.length) refuse(`${argv[i]} needs a value`);
    options[name] = argv[++i];
  }
  for (const option of needed) if (options[names[option]] === undefined) refuse(`${option} is needed`);
  return options;
}

// A whole number of at least `least`, or the usage and exit 2.
export function countOption(options, key, least, { program, usage }) {
  const value = Number(options[key]);
  if (!Number.isInteger(value) || value < least) {
    process.stderr.write(`${program}: --${key} takes a whole number of at least ${least}\n\n${usage}`);
    process.exit(2);
  }
  return value;
}
