import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
  clearScreen: false,
  build: {
    outDir: process.env.VANTREL_FRONTEND_OUT ?? "dist",
    emptyOutDir: true,
    target: "es2021",
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        // The libraries every start needs (rendering and routing, the sign-in client) in chunks
        // of their own beside the page's code: the window still loads all three at once
        // (module preload), and no chunk grows past the size Vite warns about.
        manualChunks(id) {
          if (/\/node_modules\/(react|react-dom|scheduler|react-router|react-router-dom)\//.test(id)) return "react";
          if (id.includes("/node_modules/@supabase/")) return "supabase";
          return undefined;
        },
      },
    },
  },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "jsdom",
    setupFiles: ["src/test/setup.ts"],
  },
});
