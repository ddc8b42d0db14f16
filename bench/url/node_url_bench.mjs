// Node's URL on the corpus url_bench writes: one input a line, "R " before
// those parsed against the base (passed as a string, so parsed each time),
// "A " before absolute ones. Prints URLs per processor second.
//
//   node node_url_bench.mjs CORPUS_FILE BASE SECONDS
import { readFileSync } from 'node:fs';

const [file, base, seconds] = process.argv.slice(2);
const items = readFileSync(file, 'utf8')
  .split('\n')
  .filter((line) => line.length > 0)
  .map((line) => ({ relative: line[0] === 'R', input: line.slice(2) }));

const parseAll = () => {
  let parsed = 0;
  for (const { relative, input } of items) {
    try {
      const url = relative ? new URL(input, base) : new URL(input);
      if (url.href.length > 0) parsed++;
    } catch {
      // not a URL: counted as not parsed
    }
  }
  return parsed;
};

const cpuSeconds = () => {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1e6;
};

parseAll();  // warm-up, so that the figure is of optimised code
let rounds = 0;
let parsed = 0;
const start = cpuSeconds();
while (cpuSeconds() - start < Number(seconds)) {
  parsed += parseAll();
  rounds++;
}
const elapsed = cpuSeconds() - start;
console.log(`${((items.length * rounds) / elapsed).toFixed(0)} ${rounds} ${parsed / rounds}`);
