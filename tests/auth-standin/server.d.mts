export const STANDIN_JWT_SECRET: string;
export const STANDIN_ANON_KEY: string;
export const DEFAULT_PORT: number;
export function signJwt(payload: Record<string, unknown>, secret?: string): string;
export function verifyJwt(token: string, secret?: string): { payload?: Record<string, unknown>; error?: string; expired?: boolean };
export interface Standin {
  url: string;
  port: number;
  anonKey: string;
  close(): Promise<void>;
}
export function startStandin(options?: { port?: number; host?: string; anonKey?: string }): Promise<Standin>;
