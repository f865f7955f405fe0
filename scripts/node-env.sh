# Sourced by the project's scripts: when scripts/install-deps.sh fetched a Node.js of the
# project's own (the system's is older than the front end's tool chain needs), puts it first on
# PATH, so the build, the tests and npm's scripts all run on it. Nothing outside the clone changes.
vantrel_node_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.node/bin"
if [ -x "$vantrel_node_bin/node" ]; then
  case ":$PATH:" in
    *":$vantrel_node_bin:"*) ;;
    *) export PATH="$vantrel_node_bin:$PATH" ;;
  esac
fi
unset vantrel_node_bin
# npm's "new version available" notice is about npm, not this project: not in our output.
export npm_config_update_notifier=false NO_UPDATE_NOTIFIER=1
